#!/usr/bin/env bash
# Runs a command inside an X server of its own.
#
# Usage: scripts/with-xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGS...]
#
# Xvfb picks a free display number itself (-displayfd: it binds the first
# free socket, which no other server can then take), so any number of runs
# on one machine never meet on a display; it says the number once it
# accepts clients, so nothing polls. The command gets DISPLAY and a private
# XAUTHORITY; its exit status is this script's. On every way out (the
# command ends, a signal, an error here, even SIGKILL to this script) the
# command and the server are stopped and the session's files removed.
#
# Exit status 77 (the test runner's "skipped") when Xvfb is not installed.
set -uo pipefail

# Where the kernel can tell a child that its parent died (setpriv), the
# command and the server's keeper get SIGTERM when this script is killed
# outright, so nothing outlives it even then.
parent_death=()
if setpriv --pdeathsig TERM true 2> /dev/null; then parent_death=(setpriv --pdeathsig TERM); fi

# The keeper (run as: with-xvfb.sh --keep DIR SCREEN [-auth FILE]): starts
# Xvfb, and when the server ends or the keeper is told to stop, stops it
# and removes DIR. Fd 3 is the pipe the display number goes to.
if [ "${1:-}" = --keep ]; then
  dir=$2 screen=$3
  shift 3
  server=
  keep_stop() {
    trap - EXIT TERM HUP INT
    [ -z "$server" ] || { kill -TERM "$server" 2> /dev/null; wait "$server" 2> /dev/null; }
    rm -rf "$dir"
  }
  trap keep_stop EXIT
  trap 'exit 143' TERM HUP INT
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp "$@" > "$dir/server.log" 2>&1 < /dev/null &
  server=$!
  # Only the server keeps the pipe open: if it dies early, the reader sees
  # the end at once.
  exec 3>&-
  wait "$server"
  server=
  # A server that ended on its own leaves the folder (and what it said
  # there) to the script, which shows it and removes the folder; unless
  # that script is gone already.
  kill -0 "$PPID" 2> /dev/null && trap - EXIT
  exit 0
fi

screen=${1:?usage: $0 WIDTHxHEIGHTxDEPTH COMMAND [ARGS...]}
shift
[ "$#" -gt 0 ] || { echo "usage: $0 WIDTHxHEIGHTxDEPTH COMMAND [ARGS...]" >&2; exit 2; }
command -v Xvfb > /dev/null || { echo "Xvfb is missing" >&2; exit 77; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/velq-xvfb.XXXXXX") || exit 1
keeper=
child=

stop() {
  trap - EXIT HUP INT TERM
  [ -z "$child" ] || { kill -TERM "$child" 2> /dev/null; wait "$child" 2> /dev/null; }
  [ -z "$keeper" ] || { kill -TERM "$keeper" 2> /dev/null; wait "$keeper" 2> /dev/null; }
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# A cookie only this run knows, as xvfb-run makes: other users on the
# machine cannot draw on or read the test's screen.
export XAUTHORITY="$dir/auth"
: > "$XAUTHORITY"
auth=()
cookie=
if command -v xauth > /dev/null && command -v mcookie > /dev/null; then
  cookie=$(mcookie)
  # The server reads every cookie in the file whatever display it names;
  # the one for the real display's name is added once the number is known.
  xauth -q -f "$XAUTHORITY" add ":0" . "$cookie" && auth=(-auth "$XAUTHORITY")
fi

# The number comes through a pipe: a server that fails to start closes it
# without a word, and the read ends at once instead of waiting out a timer.
mkfifo "$dir/displayfd" || exit 1
"${parent_death[@]}" "$0" --keep "$dir" "$screen" "${auth[@]}" 3> "$dir/displayfd" &
keeper=$!
number=
read -r -t 30 number < "$dir/displayfd"
if ! [[ "$number" =~ ^[0-9]+$ ]]; then
  echo "Xvfb did not start (screen $screen):" >&2
  cat "$dir/server.log" >&2 2> /dev/null
  exit 1
fi
export DISPLAY=":$number"
[ "${#auth[@]}" -eq 0 ] || xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"

# The command runs as a child (not exec) so the traps above stay in force,
# and in the background so a signal reaches them while it runs (a trapped
# signal ends this script, and stop() ends the command first). It keeps
# this script's standard input, which a background job would lose.
"${parent_death[@]}" "$@" <&0 &
child=$!
status=0
wait "$child" || status=$?
child=
exit "$status"
