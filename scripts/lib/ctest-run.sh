# Runs CTest with its output shown as it comes and kept in <test dir>/ctest.log.
# When a test fails, the end of the output gathers what failed: each
# GoogleTest failure with a few lines of its message, and the names of the
# failed cases. A shard's output holds the logs of the programs its cases
# ran, so the failure itself is otherwise somewhere in its middle, far from
# the end that a CI log shows.
#   qeb_ctest <test dir> [ctest options...]
qeb_ctest() {
  local dir=$1
  shift
  local log="$dir/ctest.log"
  local status=0
  ctest --test-dir "$dir" "$@" 2>&1 | tee "$log" || status=$?
  if [ "$status" -ne 0 ]; then
    echo
    echo "==== what failed (gathered from $log) ===="
    # A failure's first lines, its message cut to a readable width; then
    # the failed cases and the failed CTest entries.
    grep -a -A 6 -E '^[^ ]+:[0-9]+: Failure$|^\[  FAILED  \] [^ ]+\.[^ ]+ \(|^==[0-9]+==ERROR|^SUMMARY: |runtime error:' "$log" \
      | cut -c 1-400 | head -n 200 || true
    sed -n '/The following tests FAILED/,$p' "$log" | head -n 40
  fi
  return "$status"
}
