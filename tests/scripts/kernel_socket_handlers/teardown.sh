#!/usr/bin/env bash
# Stops the test game server started by setup.sh.
exec "$(dirname "$0")/../common/test_peer.sh" stop server
