#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the simulation core under AddressSanitizer and UndefinedBehaviorSanitizer,
# a short libFuzzer run of the save reader and of the settings reader (built with clang),
# then the optimised build of the game and its tests (the benchmarks and tools are built on
# request),
# then the Windows host, cross-built and run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install_deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/morvane-ccache}"
# Clones in other folders share cache hits.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export QT_QPA_PLATFORM=offscreen

cmake --preset asan
cmake --build --preset asan
ctest --preset asan

# Two libFuzzer targets, the core's save reader and the app's settings reader, built with clang
# as the README builds them, and a short run of each with a fixed seed: the fuzzing build of the
# core and of the app's services keeps compiling, and a finding fails the test.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DMORVANE_LIBFUZZER=ON -DMORVANE_BENCH=OFF \
  -DCMAKE_CXX_COMPILER=clang++
cmake --build build/fuzz --target core_save_fuzz settings_fuzz
rm -rf build/fuzz/found/ci && mkdir -p build/fuzz/found/ci/core_save build/fuzz/found/ci/settings
build/fuzz/fuzz/core_save_fuzz build/fuzz/found/ci/core_save fuzz/corpus/core_save \
  -dict=fuzz/core_save.dict -seed=1 -runs=2000 -timeout=10 -artifact_prefix=build/fuzz/found/ci/
build/fuzz/fuzz/settings_fuzz build/fuzz/found/ci/settings fuzz/corpus/settings \
  -seed=1 -runs=2000 -timeout=10 -artifact_prefix=build/fuzz/found/ci/

cmake --preset release
cmake --build --preset release
ctest --preset release

# The Windows host, cross-built and run under Wine against its stand-in engine.
cmake --preset windows-host
cmake --build --preset windows-host
ctest --preset windows-host
