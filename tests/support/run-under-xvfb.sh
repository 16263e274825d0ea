#!/usr/bin/env bash
# Runs one GUI test process under an X server of its own. The server picks a free display number itself and
# reports it once it accepts connections, so many test processes can start at once without two of them choosing
# the same display (which a search for free lock files cannot promise). TESSARO_TEST_SCREEN sets another screen
# (width x height x depth) for a test about small screens.
set -u
dir=$(mktemp -d) || exit 1
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; [ -n "$server" ] && wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT

# Nothing a test starts may outlive it holding CTest's output: the server writes to a file of its own, and the
# toolkit's accessibility bridge, which would start a session bus of its own through dbus-launch where that is
# installed (a daemon that stays after the test and keeps the output open), is not loaded.
export NO_AT_BRIDGE=1 DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/tessaro-test-bus
Xvfb -displayfd 3 -screen 0 "${TESSARO_TEST_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$dir/display" >"$dir/server.log" 2>&1 &
server=$!
for _ in $(seq 1 400); do
    [ -s "$dir/display" ] && break
    if ! kill -0 "$server" 2>/dev/null; then
        cat "$dir/server.log" >&2
        echo "the X server for the test did not start" >&2
        exit 1
    fi
    sleep 0.05
done
display=$(head -n 1 "$dir/display")
if [ -z "$display" ]; then
    echo "the X server for the test reported no display" >&2
    exit 1
fi

DISPLAY=":$display" "$@"
status=$?
exit "$status"
