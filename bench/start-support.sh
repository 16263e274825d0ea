# Shared by the scripts that time the editor's start as a whole process (sourced, not run).

# Ends the script with a message unless every command named is installed and $build/tessaro is built.
require_program_and_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
    done
    [ -x "$build/tessaro" ] || { echo "no $build/tessaro" >&2; exit 1; }
}

# Copies the program and its pictures from build folder $1 into folder $2 beside a settings file of its own with the
# text $3, so that nothing of the user's settings is read or written.
copy_program() {
    rm -rf "$2"
    mkdir -p "$2"
    cp "$1/tessaro" "$2/"
    [ -d "$1/img" ] && cp -r "$1/img" "$2/"
    printf '%b' "$3" >"$2/tS.ini"
}

# Starts Xvfb on display $1 and leaves its process id in $xvfb.
start_display() {
    Xvfb "$1" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
    sync
}

# Starts "$@" on $display (on the cores in $cores, when set) and leaves its process id in $pid.
start_program() {
    if [ -n "$cores" ]; then
        DISPLAY=$display taskset -c "$cores" "$@" >/dev/null 2>&1 &
    else
        DISPLAY=$display "$@" >/dev/null 2>&1 &
    fi
    pid=$!
}

# The processor seconds (user and system, with waited-for children) of process $1 so far.
cpu_seconds() {
    awk '{print ($14 + $15 + $16 + $17) / 100}' "/proc/$1/stat" 2>/dev/null
}

# Ends the program $pid and the display $xvfb.
stop_program_and_display() {
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null
}

# The median of the numbers given as arguments.
median() {
    printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'
}
