#!/bin/sh
# The benchmarks' common reporting: an aim set by --aim is judged in every run, one it cannot meet
# makes the benchmark exit 1 and scripts/bench print it as missed and exit 1, one it meets leaves
# the exit code 0, and an --aim that names no line fails the run (2).
#   aims_test.sh <build folder> <source folder>
set -u
build=$1
source=$2
bench="$build/bin/alarm_list_bench"
failed=0
# expect CODE PATTERN COMMAND...: the command's exit code and a line of its output.
expect() {
  code=$1
  pattern=$2
  shift 2
  output=$("$@" 2>&1)
  got=$?
  if [ "$got" -ne "$code" ] || ! printf '%s\n' "$output" | grep -q -- "$pattern"; then
    echo "FAILED: $* exited $got (want $code) without \"$pattern\":"
    printf '%s\n' "$output" | sed 's/^/  /'
    failed=1
  fi
}
expect 0 '^aim | insert | .* | ratio <= 1.5 | ' "$bench" --quick
expect 1 '^aim | insert | .* | ratio <= 1e-09 | missed$' "$bench" --quick --aim insert=1e-9
expect 0 '^aim | insert | .* | ratio <= 1e+09 | held$' "$bench" --quick --aim insert=1e9
expect 2 'names no line' "$bench" --quick --aim "no such line=1"
expect 2 'wants NAME=VALUE' "$bench" --quick --aim insert
expect 1 'missed: alarm_list_bench: insert' \
  "$source/scripts/bench" --build "$build" --quick --cores "" --aim alarm_list_bench:insert=1e-9 \
  alarm_list_bench
expect 0 'alarm_list_bench  *insert ' \
  "$source/scripts/bench" --build "$build" --quick --cores "" alarm_list_bench
exit "$failed"
