#!/usr/bin/env bash
# scripts/with-xvfb.sh, the helper every window test runs in: two sessions
# at once get different displays and both work; the command sees DISPLAY
# and a cookie, clients without it are refused; its exit status comes
# back; and the server and its files are gone after a normal end, after
# SIGTERM to the helper (the command stopped too) and after SIGKILL to it.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
command -v Xvfb > /dev/null || { echo "Xvfb is missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# gone NAME WHAT: waits up to 5 s for the server of session NAME, its
# socket and the session's folder to be gone.
gone() {
  local n auth pid
  n=$(cat "$work/$1.display")
  auth=$(cat "$work/$1.auth")
  pid=$(cat "$work/$1.pid")
  [ -n "$pid" ] || fail "$2: no server process was seen for :$n"
  for _ in $(seq 50); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "$auth" ] && ! kill -0 "$pid" 2> /dev/null; then
      return 0
    fi
    sleep 0.1
  done
  fail "$2: display :$n still has its server ($pid), socket or cookie file"
}

# The session's command (NAME FILE STATUS): notes its cookie file and its
# server's process (the Xvfb reading that file), checks it can talk to the
# server, waits up to 10 s for FILE, then ends with STATUS. Its display
# number is written last: the test waits for it.
cat > "$work/session.sh" << 'EOF'
#!/usr/bin/env bash
echo "$XAUTHORITY" > "$WORK/$1.auth"
pgrep -f -- "^Xvfb .*-auth $XAUTHORITY\$" > "$WORK/$1.pid"
echo "${DISPLAY#:}" > "$WORK/$1.display"
xdpyinfo > /dev/null 2>&1 || exit 10
# Without the cookie the server refuses a client.
XAUTHORITY=/dev/null xdpyinfo > /dev/null 2>&1 && exit 11
for _ in $(seq 100); do [ -e "$WORK/$2" ] && break; sleep 0.1; done
[ -e "$WORK/$2" ] || exit 12
exit "$3"
EOF
chmod +x "$work/session.sh"
export WORK=$work

# Two at once: each waits until the other has its display.
status_a=0 status_b=0
"$with_xvfb" 320x240x24 "$work/session.sh" a b.display 0 &
a=$!
"$with_xvfb" 320x240x24 "$work/session.sh" b a.display 5 &
b=$!
wait "$a" || status_a=$?
wait "$b" || status_b=$?
[ "$status_a" = 0 ] || fail "first session ended with $status_a"
[ "$status_b" = 5 ] || fail "second session's status came back as $status_b, expected 5"
[ "$(cat "$work/a.display")" != "$(cat "$work/b.display")" ] || fail "both sessions got one display"
gone a "after a normal end"
gone b "after a normal end"

# stop_during SIGNAL: the helper gets SIGNAL while its command runs.
stop_during() {
  local signal=$1 helper
  rm -f "$work"/c.*
  "$with_xvfb" 320x240x24 "$work/session.sh" c never 0 &
  helper=$!
  for _ in $(seq 100); do [ -s "$work/c.display" ] && break; sleep 0.1; done
  [ -s "$work/c.display" ] || fail "the session under $signal never started"
  kill "-$signal" "$helper"
  wait "$helper" 2> /dev/null || true
  gone c "after SIG$signal to the helper"
}
stop_during TERM
stop_during KILL
echo "xvfb helper: all checks passed"
