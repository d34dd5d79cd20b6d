#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each for a set
# time on its seed corpus (fuzz/corpus/NAME, copied into the build
# directory, where the corpus grows from run to run). A crash, a sanitizer
# report, a hang or a leak fails the run and leaves the input that caused
# it in BUILD/fuzz-crashes.
#   scripts/fuzz.sh BUILD_DIR SECONDS_PER_TARGET
set -euo pipefail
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

# Each target's drive lives under a temporary directory of this run.
export TMPDIR=$probe
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$build/fuzz-crashes"
summary=$build/fuzz-summary.txt
: >"$summary"
status=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=${target##*/fuzz_}
  corpus=$build/fuzz-corpus/$name
  mkdir -p "$corpus"
  if [ -d "$source/fuzz/corpus/$name" ]; then
    cp -n "$source/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
  fi
  log=$build/fuzz-$name.log
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/$name-" \
    "$corpus" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    line="fuzz_$name: ${runs:-?} executions in $seconds s, no crash"
  else
    line="fuzz_$name: FAILED, see $log and $build/fuzz-crashes"
    tail -40 "$log" >&2
    status=1
  fi
  echo "$line" | tee -a "$summary"
done
exit $status
