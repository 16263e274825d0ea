# The real editor started as a new user starts it, driven by real key presses through the X server (sourced by the
# scripts that check the executable, not run). Needs xdotool, xwininfo and xprop.

for tool in xdotool xwininfo xprop; do
    command -v "$tool" >/dev/null || { echo "needs $tool (tools/setup.sh installs it)" >&2; exit 1; }
done

# Starts program $1 with further arguments as a fresh user: no settings anywhere (the first start asks through the
# settings dialog), a home and a program folder of its own under $work. Leaves the process id in $pid; its
# standard output and error go to $work/out.log and $work/err.log. The caller's EXIT trap runs stop_editor.
start_fresh_editor() {
    local program=$1
    shift
    program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
    work=$(mktemp -d) || exit 1
    mkdir -p "$work/home" "$work/program"
    ln -s "$(dirname "$program")/img" "$work/program/img"
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
        XDG_STATE_HOME="$work/home/.local/state" TESSARO_PROGRAM_DIR="$work/program" GSETTINGS_BACKEND=memory \
        "$program" "$@" >"$work/out.log" 2>"$work/err.log" &
    pid=$!
}

stop_editor() {
    [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
    [ -n "${work:-}" ] && rm -rf "$work"
}

# The id of the shown window titled exactly $1, once there is one (within $2 tenths of a second, default 600);
# fails when the program ends or the time runs out.
wait_for_window() {
    local title=$1 tenths=${2:-600} id
    for _ in $(seq 1 "$tenths"); do
        kill -0 "$pid" 2>/dev/null || return 1
        id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Waits until a window manager has given the keyboard to the window with id $1 (in its own time, later still on a
# busy machine): keys sent through the X server go to the window that has it. A bare server has no manager and
# sends keys where the program asked or to the window under the pointer, which the caller has put inside. Fails
# when the keyboard does not come within about a minute.
wait_for_keyboard() {
    local id=$1 focus=
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || return 0
    for _ in $(seq 1 600); do
        focus=$(xdotool getwindowfocus 2>/dev/null)
        [ "$focus" = "$id" ] && return 0
        sleep 0.1
    done
    echo "the window manager never gave the window $id the keyboard (it is with $focus)" >&2
    return 1
}

# Presses the keys ($2...) in the window titled $1 once it shows and has the keyboard, as a user would with no
# click: without a window manager the X server may give the keyboard to the window under the pointer, so the
# pointer rests inside it first.
press_in() {
    local title=$1 id
    shift
    id=$(wait_for_window "$title") || { echo "no window \"$title\" showed" >&2; return 1; }
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove $((X + 40)) $((Y + 40))
    wait_for_keyboard "$id" || return 1
    xdotool "$@"
}

# The first start as a new user meets it: the settings dialog answered with Return, the start-up browser closed
# with Escape, then the main window, untitled.
through_first_start() {
    press_in "Tessaro Config" key Return && press_in "Browse" key Escape && wait_for_window "Tessaro" >/dev/null
}

# Fails, telling why, when the program ended, a sanitizer reported, or the toolkit logged a critical fault.
check_ran_clean() {
    local report
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "The editor ended." >&2
        tail -n 40 "$work/err.log" >&2
        return 1
    fi
    report=$(grep -E 'runtime error|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|Gtk-CRITICAL' \
        "$work/err.log" | head -n 5)
    if [ -n "$report" ]; then
        echo "The editor did not run clean:" >&2
        tail -n 40 "$work/err.log" >&2
        return 1
    fi
}
