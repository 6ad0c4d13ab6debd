# Sourced by the start tests of the real program, which run on the display
# they are given (scripts/with_display.sh).
#
#   run_until CONDITION THEN COMMAND...
# starts COMMAND in the background and, as soon as the shell command CONDITION
# holds (looked at every tenth of a second, for at most a minute), runs the
# shell command THEN and ends the program by its process id. Fails when the
# program ends by itself first or the condition never holds. The kernel ends
# the program too should this shell die first (setpriv, from util-linux), so
# it never outlives its test holding CTest's output.
run_until() {
  local condition="$1" then="$2"
  shift 2
  setpriv --pdeathsig KILL -- "$@" &
  local pid=$! i
  for i in $(seq 1 600); do
    if eval "$condition"; then
      eval "$then"
      kill "$pid"
      wait "$pid" || true
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || { echo "the program ended by itself"; return 1; }
    sleep 0.1
  done
  kill "$pid"
  echo "the program ran a minute without: $condition"
  return 1
}
