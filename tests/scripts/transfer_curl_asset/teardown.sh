#!/usr/bin/env bash
# Stops the test HTTP server started by setup.sh.
exec "$(dirname "$0")/../common/test_peer.sh" stop http
