#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the simulation core under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the optimised build of the whole project (benchmarks are built, not run),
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

cmake --preset release
cmake --build --preset release
ctest --preset release

# The Windows host, cross-built and run under Wine against its stand-in engine.
cmake --preset windows-host
cmake --build --preset windows-host
ctest --preset windows-host
