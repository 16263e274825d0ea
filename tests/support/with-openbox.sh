#!/usr/bin/env bash
# Runs a command on $DISPLAY under the openbox window manager: frames, frame extents and the focus a window manager
# gives, which a bare X server has none of. Usage (inside run-under-xvfb.sh): with-openbox.sh COMMAND [ARGS...]
set -u
command -v openbox >/dev/null || { echo "needs openbox (tools/setup.sh installs it)" >&2; exit 1; }
command -v xprop >/dev/null || { echo "needs xprop (tools/setup.sh installs it)" >&2; exit 1; }
config=$(mktemp -d) || exit 1
manager=
trap '[ -n "$manager" ] && kill "$manager" 2>/dev/null; [ -n "$manager" ] && wait "$manager" 2>/dev/null; rm -rf "$config"' EXIT

# A home of its own, so that no user's openbox settings take part.
XDG_CONFIG_HOME="$config" HOME="$config" openbox --sm-disable >"$config/openbox.log" 2>&1 &
manager=$!
# The manager is ready once it has named itself on the root window.
for _ in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    if ! kill -0 "$manager" 2>/dev/null; then
        cat "$config/openbox.log" >&2
        echo "openbox did not start" >&2
        exit 1
    fi
    sleep 0.05
done
"$@"
