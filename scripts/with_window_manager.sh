#!/usr/bin/env bash
# Runs a test program on an X server of its own (Xvfb, 1600 x 1000) whose windows openbox manages, as on a
# user's desktop: activation after a box, stacking and placement are then the window manager's. With --bare
# the server (1920 x 1080) has no window manager: the program's windows and keys are still its own, never
# taken by another test's windows. Listing a test program's tests needs no display. Without Xvfb or
# openbox the test says it is skipped.
#   with_window_manager.sh [--bare] <program> [arguments...]
set -uo pipefail

bare=false
screen=1600x1000x24
if [ "${1:-}" = --bare ]; then
  bare=true
  screen=1920x1080x24
  shift
fi

for arg in "$@"; do
  case "$arg" in --gtest_list_tests*) exec "$@" ;; esac
done
if ! command -v Xvfb >/dev/null || { ! $bare && { ! command -v openbox >/dev/null || ! command -v xdotool >/dev/null; }; }; then
  echo "[  SKIPPED ] Xvfb, openbox or xdotool is missing (scripts/kavro.sh installs them)"
  exit 0
fi

scratch=$(mktemp -d)
cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# The server picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -auth /dev/null 3>"$scratch/display" \
  >/dev/null 2>"$scratch/xvfb.log" &
x_pid=$!
x_deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$x_deadline" ]; do
  [ -s "$scratch/display" ] && break
  kill -0 "$x_pid" 2>/dev/null || break
  sleep 0.05
done
if ! [ -s "$scratch/display" ]; then
  echo "the X server did not start:" >&2
  cat "$scratch/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(tr -d '\n' <"$scratch/display")"
unset XAUTHORITY

if $bare; then
  "$@"
  status=$?
  exit "$status"
fi

# openbox manages windows once it keeps its desktops. On a busy machine that may take long: the wait goes
# by the clock, and an openbox that ended before it was ready is started once more.
managing() {
  local desktops
  desktops=$(xdotool get_num_desktops 2>/dev/null || true)
  [ -n "$desktops" ] && [ "$desktops" != 0 ]
}
ready=false
for attempt in 1 2; do
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if managing; then
      ready=true
      break
    fi
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  $ready && break
  kill "$wm_pid" 2>/dev/null
  wait "$wm_pid" 2>/dev/null
done
if ! $ready; then
  echo "the window manager did not start" >&2
  exit 1
fi

export KAVRO_WINDOW_MANAGER=openbox
"$@"
status=$?
exit "$status"
