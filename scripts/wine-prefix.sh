#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A Wine prefix with one wineserver in the foreground and its COM ports on
# the virtual reader's links: the one place that starts the server, makes
# the prefix, links the ports and stops it all. The scripts that run the
# Windows builds (run.sh --windows, bench/windows_dialog_download.sh, the
# Wine tests' scripts) source it:
#
#   wine_guard                           from here on, whatever the script
#                                        starts (the reader, Xvfb, Wine)
#                                        ends with it (below); wine_start
#                                        calls it when the script has not
#   wine_start PREFIX LOG_DIR PORT_DIR   exports WINEPREFIX, Wine's quiet
#                                        settings and the loaders of
#                                        scripts/wine-loaders.sh
#                                        (KESTRIX_WINE64, KESTRIX_WINE32,
#                                        KESTRIX_WINE32_SKIP...), then
#                                        wine_serve and wine_link_ports
#   wine_program WIDTH                   prints the loader for a 32- or
#                                        64-bit program; for a 32-bit one
#                                        where none runs, says why on
#                                        standard error and returns 77
#   wine_stop                            every program of the prefix, then
#                                        its server
#   stop_process PID                     TERM, then KILL if it lingers; a
#                                        child of the script is also waited for
#
# The tests' session (testing/wine/wine_session.cpp) runs the same steps as
# commands, with WINEPREFIX and its session's variables already set:
#
#   wine-prefix.sh serve LOG_DIR    starts the server and makes the prefix;
#                                   prints the server's pid and leaves it
#                                   running
#   wine-prefix.sh ports PORT_DIR   links COM1 to COM12 to PORT_DIR's COMn
#   wine-prefix.sh stop PID         stops the server PID and its programs
#
# Each returns non-zero with a message on standard error when it fails.
#
# Nothing of the session outlives the script or test that started it,
# however it ends: everything started after wine_guard carries
# KESTRIX_WINE_SESSION=kestrix-wine-<the owner's pid>, and
# scripts/wine-reaper.sh ends it all once the owner is gone. The server's and
# wineboot's output go to LOG_DIR, not to the owner's own output.

wine_server_pid=""
wine_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

wine_guard() {
  [ "${KESTRIX_WINE_SESSION:-}" = "kestrix-wine-$$" ] && return 0
  env -u KESTRIX_WINE_SESSION "$wine_scripts/wine-reaper.sh" $$ "kestrix-wine-$$"
  export KESTRIX_WINE_SESSION="kestrix-wine-$$"
}

wine_use_loaders() {
  local key value
  while IFS='=' read -r key value; do
    export "$key=$value"
  done < <("$wine_scripts/wine-loaders.sh")
  [ -n "$KESTRIX_WINE64" ] || { echo "no 64-bit Wine loader (scripts/install-deps.sh installs wine64)" >&2; return 1; }
  # Debian's `wine` runs the 32-bit loader whenever it is installed, which
  # a kernel without 32-bit support cannot start: the 64-bit one, also for
  # the programs that Wine starts itself.
  export WINELOADER=$KESTRIX_WINE64
}

wine_start() {
  local prefix=$1 logs=$2 ports=$3
  wine_guard
  wine_use_loaders || return 1
  export WINEPREFIX=$prefix
  export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
  wine_serve "$logs" && wine_link_ports "$ports"
}

# Whether the process runs (a zombie has ended, whoever reaps it).
wine_running() {
  case "$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)" in "" | Z) return 1 ;; esac
}

# wine_server_up LOG_DIR: the prefix's server, in the foreground. Given a
# second to listen: a wine started sooner would start a server of its own. A
# daemon server would take the first pty it opens as its terminal and be
# hung up.
wine_server_up() {
  mkdir -p "$WINEPREFIX"
  "$KESTRIX_WINESERVER" --foreground --persistent </dev/null >"$1/wineserver.log" 2>&1 &
  wine_server_pid=$!
  sleep 1
  wine_running "$wine_server_pid" && return 0
  wine_server_pid=""
  echo "wineserver stopped at once; is one already running for $WINEPREFIX? (WINEPREFIX=$WINEPREFIX wineserver -k)" >&2
  tail -n 5 "$1/wineserver.log" >&2
  return 1
}

# wine_make_prefix LOG_DIR: about 10 s and 1.3 GB. The registry reaches
# system.reg only when the server ends; until then a prefix is made again
# (a few seconds) by each session.
wine_make_prefix() {
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  echo "making the Wine prefix $WINEPREFIX (once: about 10 s and 1.3 GB)" >&2
  local status=0
  "$KESTRIX_WINE64" wineboot --init </dev/null >"$1/wineboot.log" 2>&1 || status=$?
  [ "$status" = 0 ] && [ -d "$WINEPREFIX/drive_c/windows" ] && return 0
  echo "making the Wine prefix $WINEPREFIX failed: wineboot --init ended with status $status$(
    [ -d "$WINEPREFIX/drive_c/windows" ] || echo ' and made no drive_c/windows'):" >&2
  tail -n 15 "$1/wineboot.log" | sed 's/^/    /' >&2
  return 1
}

# wine_serve LOG_DIR: the server, and the prefix made. A prefix being made
# may fail for reasons of the moment (a server slow to listen on a loaded
# machine, so that wineboot starts one of its own); what it leaves half made
# would fail every later session of the prefix. So a failed making is
# undone and tried once more.
wine_serve() {
  wine_server_up "$1" || return 1
  wine_make_prefix "$1" && return 0
  wine_stop
  rm -rf "$WINEPREFIX"
  echo "trying once more in a fresh prefix" >&2
  wine_server_up "$1" || return 1
  wine_make_prefix "$1" && return 0
  wine_stop
  return 1
}

# wine_link_ports PORT_DIR: Wine opens \\.\COMn through dosdevices/comN. The
# reader's own links rather than the ptys they point at, so that a restarted
# reader is found again; a comN whose link is missing fails at once.
wine_link_ports() {
  local n
  for n in $(seq 12); do
    rm -f "$WINEPREFIX/dosdevices/com$n"
    ln -s "$1/COM$n" "$WINEPREFIX/dosdevices/com$n" || return 1
  done
}

wine_program() {
  if [ "$1" = 64 ]; then
    echo "$KESTRIX_WINE64"
  elif [ -n "$KESTRIX_WINE32_SKIP" ]; then
    echo "$KESTRIX_WINE32_SKIP" >&2
    return 77
  else
    echo "$KESTRIX_WINE32"
  fi
}

wine_stop() {
  [ -n "$wine_server_pid" ] || return 0
  "$KESTRIX_WINESERVER" -k 2>/dev/null || true
  stop_process "$wine_server_pid"
  wine_server_pid=""
}

stop_process() {
  [ -n "$1" ] || return 0
  if wine_running "$1"; then
    kill "$1" 2>/dev/null || true
    local _
    for _ in $(seq 50); do wine_running "$1" || break; sleep 0.1; done
    kill -KILL "$1" 2>/dev/null || true
  fi
  wait "$1" 2>/dev/null || true
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -u
  : "${WINEPREFIX:?wine-prefix.sh: WINEPREFIX is not set}"
  wine_use_loaders || exit 1
  case "${1:-}" in
    serve)
      wine_serve "$2" || exit 1
      echo "$wine_server_pid"
      ;;
    ports) wine_link_ports "$2" ;;
    stop)
      wine_server_pid=$2
      wine_stop
      ;;
    *)
      echo "usage: wine-prefix.sh serve LOG_DIR | ports PORT_DIR | stop PID" >&2
      exit 2
      ;;
  esac
fi
