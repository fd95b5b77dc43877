#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A Wine session: a prefix with one wineserver in the foreground, its COM
# ports on the virtual reader's links, and nothing of it outliving its
# owner. The one place that starts the server, makes the prefix, links the
# ports, stops it all and reaps what is left. The scripts that run the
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
# commands; the first three with WINEPREFIX and its session's variables set:
#
#   wine-session.sh serve LOG_DIR      starts the server and makes the
#                                      prefix; prints the server's pid and
#                                      leaves it running
#   wine-session.sh ports PORT_DIR     links COM1 to COM12 to PORT_DIR's COMn
#   wine-session.sh stop PID           stops the server PID and its programs
#   wine-session.sh reap PID SESSION   returns at once and, detached, ends
#                                      the session once PID has ended (below)
#   wine-session.sh members SESSION    the session's processes, a "pid
#                                      command" line each
#   wine-session.sh members --orphaned those of any session whose owner has
#                                      ended: what outlived its test or script
#
# Each returns non-zero with a message on standard error when it fails.
#
# Nothing of a session outlives the script or test that started it, however
# it ends (its own exit, an abort, kill -9, a test runner's time-out):
# everything started after wine_guard carries
# KESTRIX_WINE_SESSION=kestrix-wine-<the owner's pid>, and the reaper ends
# it all once the owner is gone. Wine's services (services.exe,
# winedevice.exe, explorer.exe...) start sessions of their own and outlive
# a killed server, blocked for ever, and they hold the standard error they
# inherited; the variable is the one thing every process of the session
# carries, and it tells this session's server from that of a session
# started meanwhile on the same prefix. The server's and wineboot's output
# go to LOG_DIR, not to the owner's own output.

wine_server_pid=""
wine_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

wine_guard() {
  [ "${KESTRIX_WINE_SESSION:-}" = "kestrix-wine-$$" ] && return 0
  env -u KESTRIX_WINE_SESSION "$wine_scripts/wine-session.sh" reap $$ "kestrix-wine-$$"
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
# (a few seconds) by each session. A prefix is made once wineboot has
# finished (wine_prefix_stamp): a session killed in the middle of it leaves
# a system.reg (the server saves it when stopped) over a prefix without its
# 32-bit half, which must not pass for made.
wine_prefix_stamp() { echo "$WINEPREFIX/kestrix-prefix-made"; }
wine_make_prefix() {
  [ -f "$WINEPREFIX/system.reg" ] && [ -f "$(wine_prefix_stamp)" ] && return 0
  echo "making the Wine prefix $WINEPREFIX (once: about 10 s and 1.3 GB)" >&2
  local status=0
  "$KESTRIX_WINE64" wineboot --init </dev/null >"$1/wineboot.log" 2>&1 || status=$?
  [ "$status" = 0 ] && [ -d "$WINEPREFIX/drive_c/windows" ] && touch "$(wine_prefix_stamp)" && return 0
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
  # Half made by a session that ended while wineboot ran: made afresh.
  if [ -f "$WINEPREFIX/system.reg" ] && [ ! -f "$(wine_prefix_stamp)" ]; then
    echo "the Wine prefix $WINEPREFIX was left half made; making it afresh" >&2
    rm -rf "$WINEPREFIX"
  fi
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

# wine_members SESSION|--orphaned: the processes of the session, or of any
# session (kestrix-wine-PID) whose owner PID has ended. A zombie has ended
# and has no environment, so it is not listed; an owner that is a zombie has
# ended too.
wine_members() {
  local p session name
  for p in /proc/[0-9]*; do
    session=$( { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | sed -n 's/^KESTRIX_WINE_SESSION=//p')
    [ -n "$session" ] || continue
    if [ "$1" = --orphaned ]; then
      case "$session" in kestrix-wine-*) ;; *) continue ;; esac
      wine_running "${session#kestrix-wine-}" && continue
    elif [ "$session" != "$1" ]; then
      continue
    fi
    name=$( { tr '\0' ' ' <"$p/cmdline"; } 2>/dev/null)
    echo "${p#/proc/} ${name:-[$(cat "$p/comm" 2>/dev/null)]}"
  done
}

# wine_reap PID SESSION: waits for PID to end (its start time, so that a
# number the kernel gives out again is not taken for the same process);
# then stops the session's server (SIGTERM: it saves the registry first) and
# kills whatever carries KESTRIX_WINE_SESSION=SESSION. Run detached from the
# owner (its own session, parented to init, so that a runner that kills the
# owner's process tree does not kill it) and without the variable in its
# own environment.
wine_reap() {
  local pid=$1 session=$2 start servers left _
  started() { sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f20; }
  start=$(started "$pid")
  while [ -n "$start" ] && [ "$(started "$pid")" = "$start" ]; do
    sleep 0.2
  done
  # members [NAME]: the session's processes (those whose program's name
  # starts NAME), a pid a line.
  members() {
    wine_members "$session" |
      awk -v name="${1:-}" '{ n = split($2, path, /[\/\\]/); if (index(path[n], name) == 1) print $1 }'
  }
  servers=$(members wineserver)
  if [ -n "$servers" ]; then
    kill -TERM $servers 2>/dev/null
    for _ in $(seq 50); do
      wine_any_running $servers || break
      sleep 0.1
    done
  fi
  # Twice: a program may have been starting another while the first went.
  for _ in 1 2; do
    left=$(members)
    [ -n "$left" ] && kill -KILL $left 2>/dev/null
    sleep 0.2
  done
}

wine_any_running() {
  local p
  for p in "$@"; do wine_running "$p" && return 0; done
  return 1
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -u
  command=${1:-}
  case "$command" in
    serve | ports | stop)
      : "${WINEPREFIX:?wine-session.sh: WINEPREFIX is not set}"
      wine_use_loaders || exit 1
      ;;
  esac
  case "$command" in
    serve)
      wine_serve "$2" || exit 1
      echo "$wine_server_pid"
      ;;
    ports) wine_link_ports "$2" ;;
    stop)
      wine_server_pid=$2
      wine_stop
      ;;
    reap) setsid "$0" reap-detached "$2" "$3" </dev/null >/dev/null 2>&1 & ;;
    reap-detached) wine_reap "$2" "$3" ;;
    members) wine_members "$2" ;;
    *)
      echo "usage: wine-session.sh serve LOG_DIR | ports PORT_DIR | stop PID | reap PID SESSION |" \
        "members SESSION|--orphaned" >&2
      exit 2
      ;;
  esac
fi
