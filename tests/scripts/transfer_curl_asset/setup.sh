#!/usr/bin/env bash
# Starts the test HTTP server; its port lands in http.port in the work folder.
exec "$(dirname "$0")/../common/test_peer.sh" start http_server http
