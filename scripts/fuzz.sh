#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each for a set
# time on its seed corpus (fuzz/corpus/NAME, copied into the build
# directory, where the corpus grows from run to run). A crash, a sanitizer
# report, a hang or a leak fails the run and leaves the input that caused
# it in BUILD/fuzz-crashes. With --parallel every target runs at once, one
# process each (make fuzz-long); otherwise one after the other.
#   scripts/fuzz.sh [--parallel] BUILD_DIR SECONDS_PER_TARGET
set -euo pipefail
parallel=false
if [ "${1:-}" = --parallel ]; then
  parallel=true
  shift
fi
build=$1
seconds=$2
source=$(cd "$(dirname "$0")/.." && pwd)

# Without a clang that links libFuzzer there is nothing to run.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
cat >"$probe/probe.cpp" <<'CPP'
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) {
  return 0;
}
CPP
if ! command -v clang++ >/dev/null ||
  ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" \
    -o "$probe/probe" 2>"$probe/log"; then
  echo "fuzz: skipped: clang++ cannot build libFuzzer targets" \
    "(install clang and libclang-rt-14-dev)"
  exit 0
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DMORLEX_FUZZ=ON -DBUILD_TESTING=OFF -DMORLEX_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target fuzz_targets -j "$(nproc)" >/dev/null

# Whatever a target puts in the temporary directory goes with this run.
export TMPDIR=$probe
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$build/fuzz-crashes"
summary=$build/fuzz-summary.txt
: >"$summary"

# Runs one target and writes its line of the summary to $build/fuzz-NAME.result:
# executions, their rate, and libFuzzer's coverage (cov: edges, ft:
# features) at the end.
run_target() {
  local target=$1 name=${1##*/fuzz_}
  local corpus=$build/fuzz-corpus/$name log=$build/fuzz-$name.log
  mkdir -p "$corpus"
  if [ -d "$source/fuzz/corpus/$name" ]; then
    cp -n "$source/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
  fi
  # A target's own flags (fuzz/fuzz_NAME.options, one or more a line, #
  # comments): the input length its format can hold.
  local options=()
  if [ -f "$source/fuzz/fuzz_$name.options" ]; then
    # shellcheck disable=SC2207
    options=($(sed 's/#.*//' "$source/fuzz/fuzz_$name.options"))
  fi
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/$name-" \
    "${options[@]}" "$corpus" >"$log" 2>&1; then
    local runs rate coverage
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
    echo "fuzz_$name: ${runs:-?} executions in $seconds s" \
      "(${rate:-?} a second), ${coverage:-cov: ?}, no crash" \
      >"$build/fuzz-$name.result"
  else
    echo "fuzz_$name: FAILED, see $log and $build/fuzz-crashes" \
      >"$build/fuzz-$name.result"
    tail -40 "$log" >&2
    return 1
  fi
}

status=0
targets=()
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] && targets+=("$target")
done
if $parallel; then
  pids=()
  for target in "${targets[@]}"; do
    run_target "$target" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || status=1
  done
else
  for target in "${targets[@]}"; do
    run_target "$target" || status=1
  done
fi
for target in "${targets[@]}"; do
  cat "$build/fuzz-${target##*/fuzz_}.result"
done | tee "$summary"
exit $status
