#!/usr/bin/env bash
# Runs a test program on a virtual display. Under scripts/ctest.sh, CTest hands
# each test one of the servers that script started (one test per server at a
# time), which saves starting a server for every test; plain `ctest` gives no
# display, and then the test gets a server of its own through xvfb-run.
set -euo pipefail
group="${CTEST_RESOURCE_GROUP_0_DISPLAY:-}"
if [ -n "$group" ]; then
  # "id:d<number>,slots:1"
  number="${group#id:d}"
  number="${number%%,*}"
  export DISPLAY=":$number"
  unset XAUTHORITY
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1600x1000x24" "$@"
