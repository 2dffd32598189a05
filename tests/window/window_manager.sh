#!/usr/bin/env bash
# The other window scripts again, with a window manager running: the
# window is framed by it, full screen goes through its full-screen state
# instead of being placed by hand, and the close box arrives from it.
set -euo pipefail
source "$(dirname "$0")/window_lib.bash"
run_in_xvfb 1280x800 "$@"
command -v openbox >/dev/null || fail "openbox is missing (scripts/install-deps.sh installs it)"
work=$(mktemp -d)
trap '[ -z "${wm:-}" ] || kill "$wm" 2>/dev/null || true; rm -rf "$work"' EXIT
# Keep the window manager's files out of the user's home.
XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" openbox --sm-disable > "$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTED | grep -q _NET_WM_STATE_FULLSCREEN || fail "the window manager did not start"
here=$(dirname "$0")
VELQ_IN_XVFB=1 "$here/desktop_driver.sh" "$@"
VELQ_IN_XVFB=1 "$here/game_window.sh" "$@"
echo "with a window manager: all checks passed"
