#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs them, each
# from its own seeds, sharing KR9_FUZZ_SECONDS (default 60) between them.
#   bash tools/fuzz/run-fuzzers.sh                         all targets, a minute in all
#   KR9_FUZZ_SECONDS=900 bash tools/fuzz/run-fuzzers.sh audio   one target, fifteen minutes
# Targets: audio (kr9's audio file readers), state (the state store),
# lv2-state (the LV2 plug-in's state interface), clap-state (the CLAP
# plug-in's state extension), preset (the VST3 preset file's reader). Exits non-zero when a target finds a fault,
# after printing the sanitizer's report and where the input that found it was
# left; it replays with build-fuzz/tools/fuzz/<binary> <input>.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${KR9_FUZZ_SECONDS:-60}"
dir="${KR9_FUZZ_DIR:-build-fuzz}"

# name binary max_len dictionary seed folders...
target_line() {
    case "$1" in
        audio) echo "kr9_audio_file_fuzzer 8192 tools/fuzz/audio.dict tools/fuzz/seeds/audio tests/cli/fixtures" ;;
        state) echo "kr9_state_fuzzer 4096 tools/fuzz/state.dict tools/fuzz/seeds/state" ;;
        lv2-state) echo "kr9_lv2_state_fuzzer 8192 - tools/fuzz/seeds/lv2-state" ;;
        clap-state) echo "kr9_clap_state_fuzzer 4096 tools/fuzz/state.dict tools/fuzz/seeds/clap-state" ;;
        preset) echo "kr9_preset_file_fuzzer 4096 tools/fuzz/preset.dict tools/fuzz/seeds/preset" ;;
        *) return 1 ;;
    esac
}
all_targets=(audio state lv2-state clap-state preset)

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
binaries=()
for t in "${targets[@]}"; do
    if ! line=$(target_line "$t"); then
        echo "run-fuzzers: no target '$t'; the targets are: ${all_targets[*]}" >&2
        exit 2
    fi
    binaries+=("${line%% *}")
done
[[ " ${targets[*]} " == *" audio "* ]] && binaries+=(kr9_audio_file_fuzzer_planted_leak)

lock=()
if command -v flock >/dev/null; then
    lock=(flock /tmp/kr9-build.lock)
fi
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# This build carries debug information, for which ccache also hashes the
# working directory unless told not to: a clone in another folder (as CI's
# is) would compile everything again.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
start=$(date +%s)
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKR9_BUILD_FUZZER=ON -DKR9_BUILD_TESTS=OFF -DKR9_BUILD_BENCHMARKS=OFF \
    -DKR9_SANITIZE=address,undefined,fuzzer-no-link >/dev/null
"${lock[@]}" cmake --build "$dir" --target "${binaries[@]}"
echo "fuzzer build: $(($(date +%s) - start)) s"

# The leak suppressions name functions, which only a symbolized stack shows.
symbolizer=$(command -v llvm-symbolizer || true)
if [ -z "$symbolizer" ]; then
    echo "run-fuzzers: no llvm-symbolizer, which the leak suppressions need: apt-get install llvm (or bash tools/install-deps.sh)" >&2
    exit 1
fi
export ASAN_SYMBOLIZER_PATH="$symbolizer"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/tools/fuzz/lsan-suppressions.txt:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
bin="$dir/tools/fuzz"
status=0

# The suppressions hide the library's known leak and nothing of kr9's own:
# the file that shows the library's leak passes, and a reader that never
# closes its decoder is still reported.
if [[ " ${targets[*]} " == *" audio "* ]]; then
    if ! "$bin/kr9_audio_file_fuzzer" tests/cli/fixtures/ogg-second-link-headers-damaged.ogg >"$dir/leak-guard.log" 2>&1; then
        echo "the leak checker reports the Ogg file whose leak is the library's:"; tail -n 30 "$dir/leak-guard.log"; status=1
    fi
    if "$bin/kr9_audio_file_fuzzer_planted_leak" tools/fuzz/seeds/audio/mono.ogg >"$dir/leak-guard.log" 2>&1 \
        || ! grep -q 'LeakSanitizer: detected memory leaks' "$dir/leak-guard.log"; then
        echo "the leak checker missed the leak planted in kr9's Ogg reader: the suppressions hide kr9's own faults"; tail -n 30 "$dir/leak-guard.log"; status=1
    else
        echo "leak checker: the library's known leak suppressed, one planted in kr9's Ogg reader reported"
    fi
fi

share=$((seconds / ${#targets[@]}))
[ "$share" -ge 1 ] || share=1
for t in "${targets[@]}"; do
    read -r binary max_len dict seeds <<<"$(target_line "$t")"
    corpus="$dir/corpus/$t"
    mkdir -p "$corpus"
    log="$dir/$t-fuzz.log"
    options=(-max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -max_total_time="$share" -print_final_stats=1
             -artifact_prefix="$dir/$t-")
    [ "$dict" = - ] || options+=(-dict="$dict")
    echo "fuzzing $t for $share s"
    # shellcheck disable=SC2086 # the seed folders are words
    if ! "$bin/$binary" "${options[@]}" "$corpus" $seeds >"$log" 2>&1; then
        status=1
        # The report of the fault, not the progress lines.
        grep -v '^#[0-9]' "$log" | tail -n 60
        echo "the $t fuzzer found a fault; replay: $bin/$binary $(grep -o "$dir/$t-[a-z-]*[0-9a-f]*" "$log" | tail -n 1)"
    else
        grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" | tr '\n' ' '
        echo
    fi
done
exit "$status"
