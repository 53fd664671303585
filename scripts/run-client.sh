#!/usr/bin/env bash
# The client step of the run: builds the sample app package and a patch one version ahead
# of it, starts the local patch server (nginx) and the sample game server, then the host
# as the app around the client through the whole boot: stage 1, the company logo, the
# loading screen while the update thread downloads, checks and applies the patch, stage 2
# on that thread, then the running game until the host ends it.
# usage: run-client.sh <build folder> <writable folder> [options]
#   --patch-server-down  nothing listens where the patch server should be
#   --frames N           running frames in which the sample script must finish, before
#                        the shell's tour of the map and the end (default 90)
#   --short              a boot for tests: 30 running frames, the shell's tour ends with
#                        the map's frame
#   --keep-installed     boot on what the last boot left in <writable>/client (its
#                        resources are then up to date) instead of a fresh install
set -euo pipefail
usage() {
  echo "usage: $0 <build folder> <writable folder> [--patch-server-down] [--frames N] [--short] [--keep-installed]" >&2
  echo "  e.g. $0 build \"\$(pwd)/out\" (after bash scripts/run.sh has built build/)" >&2
  exit 2
}
# A step that failed: one line naming it and why, then the last lines of its log.
fail() {  # fail <what> [log]
  echo "brisk_host: $1" >&2
  if [ $# -ge 2 ] && [ -s "$2" ]; then
    echo "brisk_host: the last lines of $2:" >&2
    tail -n 5 "$2" | sed 's/^/  /' >&2
  fi
  exit 1
}
[ $# -ge 2 ] || usage
# Relative folders are the caller's; the rest runs in the checkout.
absolute() { case $1 in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$(pwd)/$1" ;; esac; }
build=$(absolute "$1")
out=$(absolute "$2")
shift 2
cd "$(dirname "${BASH_SOURCE[0]}")/.."
server=up
fresh=yes
host_options=()
while [ $# -gt 0 ]; do
  case $1 in
    --patch-server-down) server=down; shift ;;
    --keep-installed) fresh=no; shift ;;
    --short) host_options+=(--frames 30 --map-only); shift ;;
    --frames) [ $# -ge 2 ] || { echo "run-client.sh: --frames needs a count" >&2; usage; }
              host_options+=(--frames "$2"); shift 2 ;;
    *) echo "run-client.sh: unknown option '$1'" >&2; usage ;;
  esac
done
if [ ! -x "$build/Host/brisk_host" ]; then
  echo "run-client.sh: no host in $build/Host/brisk_host: build it first (bash scripts/run.sh)" >&2
  exit 2
fi
nginx=${BRISK_NGINX:-/usr/sbin/nginx}  # a test may name another
if [ "$server" = up ] && [ ! -x "$nginx" ]; then
  fail "nginx is not installed ($nginx), the patch server needs it: bash scripts/setup-deps.sh installs it"
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
[ "$fresh" = no ] || rm -rf "$out/client"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
app="$out/app"
# A free port can be taken by another process before nginx binds it: nginx counts as
# started once its pid file stands (it writes it after binding); else it starts again on
# another port, with the package made anew for that port.
started=no
mkdir -p "$out"
# The patch packages come from the pacer behind nginx: their second half once the host has
# saved the frame of the download's progress.
pacer_port=0
if [ "$server" = up ]; then
  pacer_log="$out/patch_pacer.log"
  exec 4< <(exec python3 samples/tools/patch_pacer.py "$app/www" "$out/client/frames/boot_progress.png" 2>"$pacer_log")
  pids+=($!)
  read -r -t 10 pacer_port <&4 || true
  case $pacer_port in
    '' | *[!0-9]*) fail "the patch pacer did not start (samples/tools/patch_pacer.py)" "$pacer_log" ;;
  esac
fi
for attempt in 1 2 3 4 5; do
  port=$(free_port)
  python3 samples/tools/make_boot_package.py samples "$app" "$port" "$pacer_port" >/dev/null 2>"$out/make_boot_package.log" ||
    fail "the sample app package could not be made in $app (samples/tools/make_boot_package.py)" "$out/make_boot_package.log"
  [ "$server" = up ] || { started=yes; break; }
  rm -f "$app/nginx/nginx.pid"
  "$nginx" -p "$app/nginx" -c "$app/nginx.conf" -e "$app/nginx/error.log" </dev/null >"$app/nginx/start.log" 2>&1 &
  nginx_pid=$!
  for _ in $(seq 200); do
    kill -0 "$nginx_pid" 2>/dev/null || break
    if [ "$(cat "$app/nginx/nginx.pid" 2>/dev/null)" = "$nginx_pid" ] &&
      (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      started=yes
      break
    fi
    sleep 0.05
  done
  if [ "$started" = yes ]; then
    pids+=("$nginx_pid")
    break
  fi
  kill "$nginx_pid" 2>/dev/null || true
  wait "$nginx_pid" 2>/dev/null || true
done
if [ "$started" != yes ]; then
  log="$app/nginx/error.log"
  [ -s "$log" ] || log="$app/nginx/start.log"
  fail "nginx did not start as the patch server on 127.0.0.1:$port (its configuration: $app/nginx.conf)" "$log"
fi

"$build/Host/brisk_host" --protocol "$out/net_protocol.json" || exit 1
server_log="$out/sample_server.log"
exec 3< <(exec python3 samples/Server/sample_server.py "$out/net_protocol.json" 2>"$server_log")
pids+=($!)
game_port=
read -r -t 10 game_port <&3 || true
case $game_port in
  '' | *[!0-9]*) fail "the sample game server did not start (samples/Server/sample_server.py)" "$server_log" ;;
esac
status=0
"$build/Host/brisk_host" --client "$app/assets" "$out/client" "$game_port" --package "$app/app.apk" \
  ${host_options[@]+"${host_options[@]}"} || status=$?
if [ "$status" -gt 128 ]; then
  echo "brisk_host: the host ended on signal $((status - 128)) (its trace: $out/client/Log/trace.log)" >&2
fi
exit "$status"
