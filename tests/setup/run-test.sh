#!/bin/sh
# make run looks for the display before it installs or builds anything: with
# no display, or one that no X server listens on, it says what to do and
# stops; with a display it goes on to the set-up and the program. Each case
# runs make run on a copy of the Makefile and scripts, with stand-ins on PATH
# for the set-up's commands (dpkg-query, which finds every package missing,
# sudo, apt-get and cmake) and for the program, which note that they ran.
# Usage: run-test.sh SOURCE_DIR
set -eu
source=$1
tmp=$(mktemp -d)
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "run: $*" >&2
    exit 1
}

tree=$tmp/tree
mkdir -p "$tmp/bin" "$tree/build"
cp "$source/Makefile" "$tree/"
cp -R "$source/scripts" "$tree/"
calls=$tmp/calls
stand_in() { # PATH EXIT_STATUS
    printf '#!/bin/sh\necho %s >>"%s"\nexit %s\n' "$(basename "$1")" "$calls" "$2" >"$1"
    chmod +x "$1"
}
stand_in "$tmp/bin/dpkg-query" 1
for tool in sudo apt-get cmake; do stand_in "$tmp/bin/$tool" 0; done
stand_in "$tree/build/tarnel" 0

# An X server that listens only on its abstract socket, as one outside a
# chroot is seen from inside it: no socket file.
Xvfb -displayfd 3 -nolisten tcp -nolisten unix 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
tries=600
until grep -q '^[0-9][0-9]*$' "$tmp/display"; do
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb stopped: $(cat "$tmp/xvfb.log")"
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "gave up waiting for Xvfb's display number, 60 s"
    sleep 0.1
done
served=$(cat "$tmp/display")
[ ! -e "/tmp/.X11-unix/X$served" ] || fail "Xvfb -nolisten unix made a socket file"
# A display number no X server listens on.
unused=1000
while [ -e "/tmp/.X11-unix/X$unused" ] || grep -q "/tmp/\.X11-unix/X$unused\$" /proc/net/unix; do
    unused=$((unused + 1))
done

# DISPLAY (- for unset) | WAYLAND_DISPLAY (- for unset) | ok or a piece of the message that stops
while IFS='|' read -r display wayland expected; do
    case_name="DISPLAY=$display WAYLAND_DISPLAY=$wayland"
    : >"$calls"
    status=0
    (
        unset DISPLAY WAYLAND_DISPLAY MAKEFLAGS MAKELEVEL MFLAGS
        [ "$display" = - ] || export DISPLAY="$display"
        [ "$wayland" = - ] || export WAYLAND_DISPLAY="$wayland"
        PATH=$tmp/bin:$PATH make -C "$tree" run
    ) >"$tmp/out" 2>&1 || status=$?
    ran=$(tr '\n' ' ' <"$calls")
    if [ "$expected" = ok ]; then
        [ "$status" = 0 ] || fail "with $case_name make run failed: $(cat "$tmp/out")"
        for step in dpkg-query cmake tarnel; do
            grep -qx "$step" "$calls" || fail "with $case_name make run did not run $step (it ran: $ran)"
        done
    else
        [ "$status" != 0 ] || fail "with $case_name make run went on"
        [ -z "$ran" ] || fail "with $case_name make run ran $ran before it stopped"
        grep -qF "$expected" "$tmp/out" || fail "with $case_name make run did not say '$expected': $(cat "$tmp/out")"
        grep -qF 'Xvfb :99 & DISPLAY=:99 make run' "$tmp/out" ||
            fail "with $case_name make run did not say how to start an X server: $(cat "$tmp/out")"
    fi
done <<EOF_CASES
-|-|tarnel needs an X display, and DISPLAY is not set.
||tarnel needs an X display, and DISPLAY is not set.
-|wayland-0|Under Wayland, XWayland provides the X display
:$unused|-|tarnel cannot reach the X display :$unused: no X server listens on it.
:$unused.0|-|tarnel cannot reach the X display :$unused.0
unix:$unused|wayland-0|tarnel cannot reach the X display unix:$unused
:$served|-|ok
:$served.0|wayland-0|ok
unix:$served|-|ok
tarnel-test.invalid:0|-|ok
EOF_CASES
echo "run: make run stops before the set-up without a display it can reach, and goes on with one"
