#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install_deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/morvane-ccache}"
# Clones in other folders share cache hits.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

cmake --preset release
# The game alone: its tests and tools are the test command's business.
cmake --build --preset release --target morvane

game=build/release/runner/morvane

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the game under a virtual X server (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1600x900x24" "$game" "$@"
fi
exec "$game" "$@"
