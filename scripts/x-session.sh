# A private X server, and the program running alone in it, for the scripts
# that take pictures of it (scripts/screenshot and scripts/demo) and for the
# benchmark (scripts/bench), which source this file. Whatever it starts is
# stopped, and its scratch folder removed, on every way out: success, failure
# or a signal.

session_dir=$(mktemp -d)
xvfb_pid=""
program_pid=""
window=""

stop_session() {
    # The program before its X server, so it is not left drawing on nothing.
    for pid in $program_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$session_dir"
}
trap stop_session EXIT
trap 'exit 1' HUP INT TERM

fail() {
    echo "$(basename "$0"): $*" >&2
    exit 1
}

# wait_until SECONDS WHAT COMMAND...: runs COMMAND every tenth of a second
# until it succeeds, and gives up after SECONDS, naming WHAT it waited for.
wait_until() {
    tries=$(($1 * 10))
    what=$2
    shift 2
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "gave up waiting for $what"
        sleep 0.1
    done
}

# Fails at once, with what the process said, when it has stopped; waiting
# on would only end in the time-out.
still_running() { # PID NAME LOG
    kill -0 "$1" 2>/dev/null || fail "$2 stopped: $(cat "$3")"
}

display_ready() {
    still_running "$xvfb_pid" Xvfb "$session_dir/xvfb.log"
    grep -q '^[0-9][0-9]*$' "$session_dir/display"
}

window_ready() {
    still_running "$program_pid" "$program" "$session_dir/program.log"
    window=$(xdotool search --name '^tarnel$' 2>/dev/null | head -n 1)
    [ -n "$window" ]
}

# capture FILE: the program's window as it is now, 512 × 512.
capture() {
    import -window "$window" "$1"
}

# A new window is black until the program's first frame reaches it.
frame_drawn() {
    capture "$session_dir/probe.ppm" 2>/dev/null &&
        [ "$(convert "$session_dir/probe.ppm" -format '%[max]' info:)" != 0 ]
}

# press KEY...: sends the keys to the program's window.
press() {
    xdotool key --window "$window" "$@"
}

# start_server: starts the X server and exports its DISPLAY.
start_server() {
    # Xvfb chooses a free display and writes its number to descriptor 3:
    # other X servers may be running on this machine at the same time. It
    # keeps its resources (Xft.dpi, say) when a client that set them leaves.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$session_dir/display" 2>"$session_dir/xvfb.log" &
    xvfb_pid=$!
    wait_until 60 "the X server" display_ready
    DISPLAY=:$(cat "$session_dir/display")
    export DISPLAY
}

# start_session PROGRAM: starts the X server and PROGRAM in it, and returns
# once the program's first frame is on the screen.
start_session() {
    program=$1
    start_server

    "$program" >"$session_dir/program.log" 2>&1 &
    program_pid=$!
    wait_until 60 "the program's window" window_ready
    wait_until 60 "the program's first frame" frame_drawn
    # With no window manager nothing has the keyboard focus, and xdotool
    # complains about that on every key it sends.
    xdotool windowfocus "$window"
}
