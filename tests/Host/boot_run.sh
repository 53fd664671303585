#!/usr/bin/env bash
# boot_run.sh <build folder> <scratch folder> <case>
# Boots the client through scripts/run-client.sh against a local nginx and the sample game
# server, and checks the outcome: exit status, the version record and the patched file,
# the trace, and pixels of the saved frames.
set -uo pipefail
build=$1 work=$2 case=$3
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
rm -rf "$work" && mkdir -p "$work"
fail=0
check() { echo "check failed: $*"; fail=1; }
has() { grep -qF -- "$2" "$1" || check "$1 has no line with: $2"; }
hasnt() { if grep -qF -- "$2" "$1"; then check "$1 has a line with: $2"; fi; }
pixels() { python3 "$here/png_pixels.py" "$@" || check "pixels of $1"; }

boot() {  # boot <expected exit status> <log> [run-client options]
  local want=$1 log=$2 status
  shift 2
  bash "$source_dir/scripts/run-client.sh" "$build" "$work" --short "$@" >"$log" 2>&1
  status=$?
  [ "$status" -eq "$want" ] || check "exit status $status of the boot into $log, expected $want"
}

client=$work/client
trace=$client/Log/trace.log
frames=$client/frames
case $case in
  patch)
    boot 0 "$work/out.log"
    has "$work/out.log" "resources at 1.0.0.1"
    has "$work/out.log" "brisk_host: the client ended cleanly"
    has "$client/Update/Version.scp" "LocalResVersion = 1.0.0.1"
    has "$client/Data/Configs/BootPatch.txt" "resources patched from 1.0.0.0 to 1.0.0.1"
    [ -s "$client/Data/Pic/boot_patch.png" ] || check "the patch's picture was not unpacked"
    [ ! -e "$client/Update/Download/patch_1.0.0.1_ANDROID_ETC1.zip" ] || check "the patch package was kept"
    has "$trace" "Extract patch"
    has "$trace" "finish apply patch"
    has "$trace" "sample script: connected, sending"
    has "$trace" "sample script: server answered: welcome, hello from the sample script"
    has "$trace" "brisk_host: the start-up message box shows"
    has "$trace" "brisk_host: loading screen shows tip StartupRes/tip_"
    has "$trace" "brisk_host: the scripts built the scene: 5 things"
    for f in boot_logo boot_loading boot_question boot_progress boot_tip running_first running_done shell_map running_scene; do
      [ -s "$frames/$f.png" ] || check "frame $f.png not saved"
    done
    # The company logo in the middle of white; the loading background green; the question
    # box's frame over the screen's middle; the progress fill orange at its left end; a tip; the
    # running game's status panel; the sample map's tiles above the black below the map.
    pixels "$frames/boot_logo.png" 480 320 "b > 150 and r < 80" 5 5 "r > 240 and g > 240 and b > 240"
    pixels "$frames/boot_loading.png" 5 630 "g > r + 20 and g > b + 20"
    pixels "$frames/boot_question.png" 285 220 "b > r + 20 and b > g" 5 630 "g > r + 20 and g > b + 20"
    pixels "$frames/boot_progress.png" 240 545 "r > 200 and 100 < g < 180 and b < 80"
    # A tip in the middle above the progress bar (both sample tips are blue-heavy cards).
    pixels "$frames/boot_tip.png" 480 488 "b > 100 and b > r + 20"
    pixels "$frames/running_first.png" 25 600 "abs(r - 40) < 8 and abs(g - 60) < 8 and abs(b - 110) < 8"
    pixels "$frames/shell_map.png" 100 300 "r + g + b > 150" 5 630 "r + g + b < 30"
    # The scripts' scene: the goods (the orange ball) where BootScene.py put them.
    pixels "$frames/running_scene.png" 671 432 "r > 200 and 80 < g < 200 and b < 100"
    # The host's status panel lies below the map, off the form the scripts opened.
    pixels "$frames/running_scene.png" 240 100 "not (abs(r - 40) < 8 and abs(g - 60) < 8 and abs(b - 110) < 8)" \
      25 600 "abs(r - 40) < 8 and abs(g - 60) < 8 and abs(b - 110) < 8"
    ;;
  server-down)
    boot 1 "$work/out.log" --patch-server-down
    has "$work/out.log" "brisk_host: the boot ended on the start-up screen: The update server cannot be reached."
    hasnt "$work/out.log" "ended cleanly"
    has "$trace" "brisk_host: tapping OK"
    [ -s "$frames/boot_error.png" ] || check "no frame of the error box"
    pixels "$frames/boot_error.png" 285 220 "b > r + 20 and b > g"
    has "$client/Update/Version.scp" "LocalResVersion = 1.0.0.0"
    [ ! -e "$client/Data/Configs/BootPatch.txt" ] || check "a patched file without a patch server"
    ;;
  up-to-date)
    boot 0 "$work/first.log"
    rm -rf "$frames"
    boot 0 "$work/out.log" --keep-installed
    has "$work/out.log" "resources at 1.0.0.1"
    has "$trace" "exist [$client/Update/Version.scp] and app version is match, nothing to do"
    has "$trace" "there is no availible patch."
    [ ! -e "$frames/boot_question.png" ] || check "a question with nothing to update"
    [ -s "$frames/running_done.png" ] || check "no running frame"
    ;;
  stage2-fails)
    # Installed before, with the game's data lost since: the patch still applies, then
    # stage 2 fails on the update thread and the main thread ends the client.
    mkdir -p "$client/Update"
    printf 'Object LocalVersion = 1\n{\n LocalResVersion = 1.0.0.0\n LocalResLastCopyTheAppVersion = 1.0.0.0\n}\n' \
      >"$client/Update/Version.scp"
    boot 1 "$work/out.log" --keep-installed
    has "$work/out.log" "brisk_host: stage 2 of the start-up failed (see the trace)"
    hasnt "$work/out.log" "ended cleanly"
    has "$client/Update/Version.scp" "LocalResVersion = 1.0.0.1"
    has "$trace" "fail to load PyFunction.txt!"
    ;;
  space-relative)
    # A writable folder whose path holds a space, and both folders named relative to the
    # caller's folder, which is not the checkout.
    spaced="$work/with space"
    mkdir -p "$spaced"
    (cd "$work" && bash "$source_dir/scripts/run-client.sh" "$(realpath --relative-to="$work" "$build")" \
      "with space" --short >"$work/out.log" 2>&1)
    status=$?
    [ "$status" -eq 0 ] || check "exit status $status of the boot from a folder with a space"
    has "$work/out.log" "resources at 1.0.0.1"
    has "$spaced/client/Update/Version.scp" "LocalResVersion = 1.0.0.1"
    [ ! -e "$source_dir/with space" ] || check "the writable folder was made inside the checkout"
    trace="$spaced/client/Log/trace.log"
    ;;
  failures)
    # Each step that fails says so in one brisk_host line with its reason.
    expect() {  # expect <status> <text> <log> -- <command...>
      local want=$1 text=$2 log=$3 status=0
      shift 4
      "$@" >"$log" 2>&1 || status=$?
      [ "$status" -eq "$want" ] || check "exit status $status into $log, expected $want"
      has "$log" "$text"
    }
    run_client=(bash "$source_dir/scripts/run-client.sh")
    expect 2 "run-client.sh: unknown option '--bogus'" "$work/bogus.log" -- "${run_client[@]}" "$build" "$work/a" --bogus
    expect 1 "brisk_host: nginx is not installed ($work/no-nginx), the patch server needs it: bash scripts/setup-deps.sh installs it" \
      "$work/no-nginx.log" -- env BRISK_NGINX="$work/no-nginx" "${run_client[@]}" "$build" "$work/b"
    # Stand-in hosts: one whose network settings the server cannot read, one that crashes.
    real_host="$build/Host/brisk_host"
    for fake in broken-settings crash; do
      mkdir -p "$work/$fake/Host"
      {
        echo '#!/bin/sh'
        if [ "$fake" = broken-settings ]; then
          echo 'case $1 in --protocol) printf "{broken" > "$2" ;; esac'
        else
          echo "case \$1 in --protocol) exec \"$real_host\" \"\$@\" ;; --client) kill -SEGV \$\$ ;; esac"
        fi
      } >"$work/$fake/Host/brisk_host"
      chmod +x "$work/$fake/Host/brisk_host"
    done
    expect 1 "brisk_host: the sample game server did not start (samples/Server/sample_server.py)" \
      "$work/server.log" -- "${run_client[@]}" "$work/broken-settings" "$work/c"
    has "$work/server.log" "brisk_host: the last lines of $work/c/sample_server.log:"
    has "$work/server.log" "json"
    expect 139 "brisk_host: the host ended on signal 11" "$work/crash.log" -- "${run_client[@]}" "$work/crash" "$work/d"
    ;;
  *) echo "unknown case $case"; exit 2 ;;
esac
if [ -f "$trace" ] && { [ "$case" = patch ] || [ "$case" = up-to-date ] || [ "$case" = space-relative ]; } &&
  grep -q "<error>" "$trace"; then
  check "error lines in the trace: $(grep "<error>" "$trace" | head -3)"
fi
if [ "$fail" -ne 0 ]; then
  [ -f "$work/out.log" ] && { echo "--- run output:"; grep -v '^D/tessel' "$work/out.log" | tail -40; }
  [ -f "$trace" ] && { echo "--- trace (last lines):"; tail -40 "$trace"; }
fi
exit "$fail"
