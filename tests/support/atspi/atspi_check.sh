#!/bin/bash
# A program's accessibility tree checked from outside the process: a virtual X
# server, a session bus with the accessibility bus on it, and the checker, which
# finds the shared helpers (qv_atspi.py) beside this script.
# Exit 77 (a skipped test) only when the accessibility bus cannot start.
set -u
app="$1"
checker="$2"
export PYTHONPATH="$(cd "$(dirname "$0")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"
# Xvfb picks a free display itself and writes its number to the file.
numberfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$numberfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -f "$numberfile"' EXIT
for _ in $(seq 100); do [ -s "$numberfile" ] && break; sleep 0.1; done
[ -s "$numberfile" ] || { echo "the virtual X server did not start"; exit 1; }
here_display=":$(tr -d '[:space:]' < "$numberfile")"
export DISPLAY="$here_display"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  for _ in $(seq 50); do
    dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; then
    echo "the accessibility bus does not start: skipped"
    exit 77
  fi
  exec /usr/bin/python3 "$1" "$0"
' "$app" "$checker"
