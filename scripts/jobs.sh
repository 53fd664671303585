# Sourced by the scripts: JOBS is BRISK_JOBS when set (a whole number of at least 1),
# else every core.
JOBS=${BRISK_JOBS:-$(nproc)}
if ! [[ "$JOBS" =~ ^[1-9][0-9]*$ ]]; then
  echo "BRISK_JOBS must be a whole number of at least 1, not '$JOBS'" >&2
  exit 2
fi
