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
  *) echo "unknown case $case"; exit 2 ;;
esac

"$host" "$dir" "$work/run" >"$work/out.log" 2>&1
status=$?
fail=0
[ "$status" -eq "$want_status" ] || { echo "exit status $status, expected $want_status"; fail=1; }
grep -qF -- "$want" "$work/out.log" || { echo "missing message: $want"; fail=1; }
if [ "$want_status" -ne 0 ] && grep -q "brisk_host: done" "$work/out.log"; then
  echo "a failed run printed done"; fail=1
fi
if [ "$case" = clean ]; then
  for f in test_picture effects animation pictures; do
    [ -s "$work/run/frames/$f.png" ] || { echo "frame $f.png not written"; fail=1; }
  done
  grep -q "Support Texture Format" "$work/run/Log/trace.log" && { echo "per-format probe lines at the normal level"; fail=1; }
fi
[ "$fail" -eq 0 ] || { echo "--- host output:"; grep -v '^D/tessel' "$work/out.log"; }
exit "$fail"
