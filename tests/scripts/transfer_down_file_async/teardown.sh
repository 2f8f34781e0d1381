#!/usr/bin/env bash
exec "$(dirname "$0")/../common/http_server.sh" stop
