#!/usr/bin/env bash
# Runs a command on a private X server of its own: Xvfb picks a free display
# number itself (-displayfd), so tests running side by side never share or
# race for one. The server ends with the command.
#   scripts/with-xvfb.sh COMMAND [ARGS...]
set -euo pipefail
fifo_dir=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo_dir/display" </dev/null \
  >"$fifo_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 30 display_number <"$fifo_dir/display" || {
  echo "with-xvfb: Xvfb did not start" >&2
  cat "$fifo_dir/xvfb.log" >&2
  exit 1
}
export DISPLAY=":$display_number"
unset WAYLAND_DISPLAY
"$@"
