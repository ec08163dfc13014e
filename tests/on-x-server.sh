#!/bin/sh
# Runs a test on an X server of its own: Xvfb on a free display with one
# 1280 x 1024 screen, and with --window-manager openbox on it, so that
# windows get a frame. The test runs on Qt's xcb platform, told by
# QUORVEL_WINDOW_MANAGER whether to expect frames. Both servers are stopped
# afterwards, however the test ended.
# Usage: on-x-server.sh [--window-manager] COMMAND [ARGUMENT...]
window_manager=
if [ "${1-}" = --window-manager ]; then
  window_manager=openbox
  shift
fi
for tool in Xvfb xprop xwininfo xdotool ${window_manager}; do
  command -v "$tool" >/dev/null || { echo "on-x-server: $tool is missing (scripts/install-deps installs it)" >&2; exit 1; }
done

work=$(mktemp -d) || exit 1
server=
manager=
stop() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb writes the display's number once it takes connections.
mkfifo "$work/display" || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
server=$!
display=$(timeout 60 head -n 1 "$work/display")
if [ -z "$display" ]; then
  echo "on-x-server: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"

if [ -n "$window_manager" ]; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  manager=$!
  # Ready once it has announced itself on the root window: up to 60 s.
  tries=600
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries - 1))
    if [ "$tries" -le 0 ] || ! kill -0 "$manager" 2>/dev/null; then
      echo "on-x-server: openbox did not start" >&2
      cat "$work/openbox.log" >&2
      exit 1
    fi
    sleep 0.1
  done
fi

QT_QPA_PLATFORM=xcb QUORVEL_WINDOW_MANAGER="$window_manager" "$@"
status=$?
exit $status
