#!/usr/bin/env bash
# The wine prefix of the Windows tests.
#   wine_session.sh start PREFIX READY_EXE   makes the prefix once (wineboot,
#       about 13 s), keeps its server running and starts one program, so that
#       no test waits for wine's services or for its output pipe
#   wine_session.sh stop PREFIX              ends the server
set -euo pipefail
export WINEPREFIX="$2" WINEDEBUG=-all
wine=${MV4700_WINE:-/usr/lib/wine/wine64}
server="$(dirname "$wine")/wineserver"
case "$1" in
  start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      mkdir -p "$WINEPREFIX"
      DISPLAY= "$wine" wineboot --init </dev/null >/dev/null 2>&1
    fi
    # The server must not hold the test's output open: ctest would wait for it.
    "$server" -p </dev/null >/dev/null 2>&1 || true  # it may be running already
    "$wine" "$3" </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$server" -k || true
    ;;
  *)
    echo "usage: wine_session.sh start PREFIX READY_EXE | stop PREFIX" >&2
    exit 2
    ;;
esac
