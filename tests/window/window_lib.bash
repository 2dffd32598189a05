# Shared helpers for the window scripts (sourced; not a test itself).
# Every script is called as: <script> <path to velquorin> <source dir>.

# The helper that gives a command an X server of its own on a free display.
with_xvfb="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/with-xvfb.sh"

# Runs the calling script again inside its own X server. $1: screen size.
run_in_xvfb() {
  local screen=$1
  shift
  if [ -z "${VELQ_IN_XVFB:-}" ]; then
    VELQ_IN_XVFB=1 exec "$with_xvfb" "${screen}x24" "$0" "$@"
  fi
}

# GTK and its libraries keep some allocations until exit; only our own
# leaks should fail a run.
setup_sanitizers() {
  export LSAN_OPTIONS="suppressions=$1/tests/lsan.supp:print_suppressions=0"
  export NO_AT_BRIDGE=1 GTK_A11Y=none
}

# make_work_dir: a fresh folder in $work (kept and named with VELQ_KEEP=1)
# holding a private runtime folder for the single-instance lock and a
# private settings folder (private_settings).
make_work_dir() {
  work=$(mktemp -d)
  [ -n "${VELQ_KEEP:-}" ] && echo "files in $work"
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  private_settings
}

# The window keeps its size and place in the settings store: each script
# has its own, in $work, so no run sees another's (or the user's) window.
private_settings() {
  export XDG_CONFIG_HOME="$work/config"
}

fail() {
  echo "FAIL: $*" >&2
  [ -n "${VELQ_LOG:-}" ] && [ -f "$VELQ_LOG" ] && { echo "--- program output:" >&2; cat "$VELQ_LOG" >&2; }
  exit 1
}

# xdotool's --sync waits have no end of their own: a window that never
# shows or never takes the focus would hold the script until the test's
# timeout, with nothing said. Every call is bounded, and one that runs out
# fails the script with what it was waiting for.
xdotool() {
  local status=0
  timeout 30 xdotool "$@" || status=$?
  [ "$status" -eq 124 ] && fail "xdotool $* did not finish within 30 s"
  return "$status"
}

# wait_for_line FILE REGEX [SECONDS]: waits until a line of FILE matches.
wait_for_line() {
  local file=$1 regex=$2 tries=$(( ${3:-10} * 10 ))
  for _ in $(seq "$tries"); do
    grep -Eq -- "$regex" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "no line matching '$regex' in $file"
}

# The visible main window's X id.
main_window() {
  local id
  id=$(xdotool search --sync --onlyvisible --class Velquorin 2>/dev/null | head -1)
  [ -n "$id" ] || fail "no visible Velquorin window"
  echo "$id"
}

# expect_prop ID PROPERTY REGEX WHAT: waits up to 5 s for the window property
# to match, since the toolkit may set it just after the window is mapped.
expect_prop() {
  local id=$1 prop=$2 regex=$3 what=$4
  for _ in $(seq 50); do
    xprop -id "$id" "$prop" 2>/dev/null | grep -Eq -- "$regex" && return 0
    sleep 0.1
  done
  fail "$what"
}

# window_geometry ID: prints "x y width height" of the window on screen.
window_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}

# wait_for_geometry ID "W H": waits until the window has that size.
wait_for_size() {
  local id=$1 want=$2 got
  for _ in $(seq 50); do
    got=$(window_geometry "$id" | awk '{print $3, $4}')
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  fail "window size is '$got', expected '$want'"
}

# screenshot FILE: the whole screen, after the toolkit has had time to draw.
screenshot() {
  sleep 0.4
  import -window root "$1" || fail "import failed"
}

# pixel FILE X Y: the colour at X,Y as RRGGBB.
pixel() {
  convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6
}

# expect_pixel FILE X Y RRGGBB WHAT
expect_pixel() {
  local got
  got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$5: pixel ($2,$3) is $got, expected $4"
}

# The id of a visible window whose title is exactly $1.
dialog_window() {
  local id
  id=$(xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
  [ -n "$id" ] || fail "no dialog '$1'"
  echo "$id"
}

# start_window_test SIZE "$@": the usual start of a window script. Runs it
# in its own X server of SIZE, sets $velquorin and $source_dir from the
# arguments and $closer to the desktop driver beside the binary, sets up
# the sanitizers and $work (make_work_dir); on exit the program in $pid is
# stopped and $work removed.
start_window_test() {
  local size=$1
  shift
  run_in_xvfb "$size" "$@"
  velquorin=$1
  source_dir=$2
  closer="$(dirname "$velquorin")/desktop_driver"
  [ -x "$closer" ] || fail "no driver at $closer"
  setup_sanitizers "$source_dir"
  make_work_dir
  # A stopped game still writes its kept files on the way out: wait for it
  # before the folder is removed.
  trap '[ -z "${pid:-}" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; } || true; [ -n "${VELQ_KEEP:-}" ] || rm -rf "$work"' EXIT
}

# launch_game DIR: starts velquorin on the game in DIR, its standard error
# in $VELQ_LOG, and waits for its window: sets $pid, $wid and $px, $py (the
# picture's top-left corner on the screen).
launch_game() {
  export VELQ_LOG="$work/err"
  "$velquorin" "$1" 2> "$VELQ_LOG" &
  pid=$!
  wid=$(main_window)
  local wx wy ww wh
  read -r wx wy ww wh < <(window_geometry "$wid")
  px=$wx
  py=$((wy + wh - 480))
}

# wait_for_exit: waits up to 10 s for the program in $pid to end, clears
# $pid, and fails unless its exit status was 0.
wait_for_exit() {
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" = 0 ] || fail "exit status $status"
}

# colour_pixels FILE RRGGBB X Y W H: how many pixels of that colour an area
# of the picture holds; the caller sets px and py, the screen position of
# the picture's top left corner.
colour_pixels() {
  convert "$1" -crop "$5x$6+$((px + $3))+$((py + $4))" -fill black +opaque "#$2" -fill white -opaque "#$2" \
    -format '%[fx:int(mean*w*h)]' info:
}
