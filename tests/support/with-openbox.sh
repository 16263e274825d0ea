#!/usr/bin/env bash
# Runs a command on $DISPLAY under the openbox window manager: frames, frame extents and the focus a window manager
# gives, which a bare X server has none of. Usage (inside run-under-xvfb.sh): with-openbox.sh COMMAND [ARGS...]
set -u
command -v openbox >/dev/null || { echo "needs openbox (tools/setup.sh installs it)" >&2; exit 1; }
command -v xprop >/dev/null || { echo "needs xprop (tools/setup.sh installs it)" >&2; exit 1; }
config=$(mktemp -d) || exit 1
manager=
trap '[ -n "$manager" ] && kill "$manager" 2>/dev/null; [ -n "$manager" ] && wait "$manager" 2>/dev/null; rm -rf "$config"' EXIT

# The server takes connections before the manager is started: on a machine busy with many tests at once a first
# connection has been refused just after the server said it was ready.
for _ in $(seq 1 200); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.05
done

# A home of its own, so that no user's openbox settings take part. The manager is ready once it has named itself
# on the root window; one that ends before that is started once more before the test is given up.
start_manager() {
    XDG_CONFIG_HOME="$config" HOME="$config" openbox --sm-disable >"$config/openbox.log" 2>&1 &
    manager=$!
    for _ in $(seq 1 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$manager" 2>/dev/null || return 1
        sleep 0.05
    done
    return 0
}
if ! start_manager && ! start_manager; then
    cat "$config/openbox.log" >&2
    echo "openbox did not start" >&2
    exit 1
fi
"$@"
