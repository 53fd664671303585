#!/usr/bin/env bash
# The client step of the run: starts the sample game server, then the host as the app
# around the client (stage 1, stage 2, frames) until the sample script is done.
# usage: run-client.sh <build folder> <writable folder>
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 <build folder> <writable folder>" >&2
  echo "  e.g. $0 build \"\$(pwd)/out\" (after bash scripts/run.sh has built build/)" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
build="$1"
out="$2"
if [ ! -x "$build/Host/brisk_host" ]; then
  echo "run-client.sh: no host in $build/Host/brisk_host: build it first (bash scripts/run.sh)" >&2
  exit 2
fi
mkdir -p "$out"
"$build/Host/brisk_host" --protocol "$out/net_protocol.json"
exec 3< <(python3 samples/Server/sample_server.py "$out/net_protocol.json" 2>"$out/sample_server.log")
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
read -r -t 10 port <&3
"$build/Host/brisk_host" --client samples "$out/client" "$port"
