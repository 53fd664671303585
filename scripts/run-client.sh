#!/usr/bin/env bash
# The client step of the run: starts the sample game server, then the host as the app
# around the client (stage 1, stage 2, frames) until the sample script is done.
# usage: run-client.sh <build folder> <writable folder>
set -euo pipefail
cd "$(dirname "$0")/.."
build="$1"
out="$2"
mkdir -p "$out"
"$build/Host/brisk_host" --protocol "$out/net_protocol.json"
exec 3< <(python3 samples/Server/sample_server.py "$out/net_protocol.json" 2>"$out/sample_server.log")
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
read -r -t 10 port <&3
"$build/Host/brisk_host" --client samples "$out/client" "$port"
