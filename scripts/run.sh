#!/usr/bin/env bash
# Sets up the machine, builds, and starts Brenvik (under a virtual display when there is none).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
exe="${BRENVIK_BUILD_DIR:-$root/build}/apps/brenvik/brenvik"
if [ -n "${DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi
echo "No DISPLAY: starting under Xvfb with software OpenGL."
LIBGL_ALWAYS_SOFTWARE=1 exec xvfb-run -a -s "-screen 0 1600x1000x24" "$exe" "$@"
