#!/usr/bin/env bash
# Starts the test game server on a loopback port; its port lands in server.port in the work folder.
exec "$(dirname "$0")/../common/test_peer.sh" start game_server server
