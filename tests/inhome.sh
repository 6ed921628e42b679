#!/bin/sh
# Runs one test program in a home of its own, made fresh for this run and removed after it: two
# runs of one build at the same time never share settings, databases, locks, sockets or
# temporary files.
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/kolvar-test.XXXXXXXX") || exit 1
cleanup() { rm -rf "$home"; }
if ! mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/tmp" ||
    ! mkdir -m 700 "$home/.run"; then
    cleanup
    exit 1
fi
child=
stop() {
    [ -n "$child" ] && kill -TERM "$child" 2>/dev/null && wait "$child"
    cleanup
    exit 143
}
trap stop TERM INT HUP
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/.run TMPDIR=$home/tmp "$@" &
child=$!
wait "$child"
status=$?
cleanup
exit "$status"
