#!/usr/bin/env bash
# host_run.sh <brisk_host> <samples> <scratch folder> <case>
# Runs the host on one kind of samples folder and checks its exit status and messages.
set -uo pipefail
host=$1 samples=$2 work=$3 case=$4
rm -rf "$work" && mkdir -p "$work"

case $case in
  clean)           dir=$samples;            want_status=0; want="brisk_host: done" ;;
  missing-folder)  dir=$work/absent;        want_status=1; want="samples folder '$work/absent' not found" ;;
  not-samples)     dir=$work;               want_status=1; want="'$work' is not a samples folder: it has no Data/" ;;
  missing-picture) dir=$work/samples;       want_status=1; want="sample picture Data/Pic/ball.png did not load"
                   cp -r "$samples" "$dir" && rm "$dir/Data/Pic/ball.png" ;;
  # A broken file fails the run with a line that names it.
  broken-table)    dir=$work/samples;       want_status=1; want="Data/Configs/Static.txt line 2: a quote is not closed"
                   cp -r "$samples" "$dir" && printf 'Category\tResID\n"unclosed\n' > "$dir/Data/Configs/Static.txt" ;;
  truncated-sheet) dir=$work/samples;       want_status=1; want="fail to decode texture $work/run/Data/Ani/walker.png"
                   cp -r "$samples" "$dir" && head -c 600 "$samples/Data/Ani/walker.png" > "$dir/Data/Ani/walker.png" ;;
  # Calls that are wrong say what is wrong, and the usage where the call itself is wrong.
  help)            args=(--help);           want_status=0; want="brisk_host --client [assets folder]" ;;
  unknown-flag)    args=(--bogus);          want_status=2; want="brisk_host: unknown option '--bogus'" ;;
  client-flag)     args=(--client "$samples" "$work/run" --fast); want_status=2; want="brisk_host: unknown option '--fast'" ;;
  extra-argument)  args=("$samples" "$work/run" more); want_status=2; want="brisk_host: unexpected argument 'more'" ;;
  protocol-no-file) args=(--protocol);      want_status=2; want="brisk_host: --protocol needs the file to write" ;;
  protocol-unwritable) args=(--protocol "$work/absent/net.json"); want_status=1
                   want="brisk_host: the network settings could not be written to '$work/absent/net.json': No such file or directory" ;;
  client-no-assets) args=(--client "$work/absent" "$work/run"); want_status=1
                   want="brisk_host: the assets folder '$work/absent' is not a folder" ;;
  *) echo "unknown case $case"; exit 2 ;;
esac

[ -n "${args+x}" ] || args=("$dir" "$work/run")
"$host" "${args[@]}" >"$work/out.log" 2>&1
status=$?
fail=0
[ "$status" -eq "$want_status" ] || { echo "exit status $status, expected $want_status"; fail=1; }
grep -qF -- "$want" "$work/out.log" || { echo "missing message: $want"; fail=1; }
if [ "$want_status" -eq 2 ] && ! grep -qF "usage: brisk_host" "$work/out.log"; then
  echo "no usage after a wrong call"; fail=1
fi
if [ "$want_status" -ne 0 ] && grep -q "brisk_host: done" "$work/out.log"; then
  echo "a failed run printed done"; fail=1
fi
if [ "$case" = clean ]; then
  for f in test_picture effects animation pictures; do
    [ -s "$work/run/frames/$f.png" ] || { echo "frame $f.png not written"; fail=1; }
  done
  grep -q "Support Texture Format" "$work/run/Log/trace.log" && { echo "per-format probe lines at the normal level"; fail=1; }
  # The link text of the simple controls reads well on the form's dark panel.
  python3 - "$(dirname "$0")" "$work/run/frames/simple_controls.png" <<'PY' || fail=1
import sys
sys.path.insert(0, sys.argv[1])
from png_pixels import read_png
width, height, bpp, rows = read_png(sys.argv[2])
best = max(sum(rows[y][x * bpp:x * bpp + 3]) for y in range(84, 104) for x in range(30, 120))
if best < 450:
    sys.exit("simple_controls.png: the link text is dark (brightest r+g+b %d, expected at least 450)" % best)
PY
fi
[ "$fail" -eq 0 ] || { echo "--- host output:"; grep -v '^D/tessel' "$work/out.log"; }
exit "$fail"
