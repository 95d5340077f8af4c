#!/bin/sh
# The installer under Wine, as a Windows user runs it, in a Wine prefix of its
# own on a private X server: it installs silently (/S) into Program Files,
# with a Start-menu entry and an entry among the installed programs; the
# installed program opens its window and draws its first picture; the
# uninstaller, silent too, leaves nothing of tarnel in the prefix: no file,
# no Start-menu entry, no registry key.
# Usage: installer-test.sh BUILD_DIR SOURCE_DIR VERSION
set -eu
build=$(cd "$1" && pwd -P) source=$(cd "$2" && pwd -P) version=$3
name=tarnel-$version-win64
setup=$build/$name-setup.exe
zip=$build/$name.zip
wine_run=$source/scripts/wine-run
# shellcheck source=scripts/x-session.sh
. "$source/scripts/x-session.sh"
failures=0
check() {
    printf 'windows-installer: %s\n' "$*" >&2
    failures=$((failures + 1))
}
[ -f "$setup" ] || fail "there is no $setup (cpack makes it)"

export WINEPREFIX="$session_dir/wine" WINEDEBUG=-all
# Every Wine process of the prefix ends with the test.
trap 'wineserver --kill 2>/dev/null || true; stop_session' EXIT
start_server

# Everything of tarnel in the prefix: files and folders by name, and
# registry keys and values. Wine writes the registry out once its server
# has stopped.
leftovers() {
    wineserver --wait
    find "$WINEPREFIX" -ipath '*tarnel*' | sed "s|^$WINEPREFIX/||"
    grep -i -h tarnel "$WINEPREFIX"/*.reg || true
}

# wine-run makes the prefix; whatever of tarnel is in it is the installer's.
"$wine_run" "$setup" /S || check "the installer exited with status $?"
wineserver --wait
folder="$WINEPREFIX/drive_c/Program Files/tarnel"
program="$folder/tarnel.exe"
for file in tarnel.exe LICENSE.txt README.txt Uninstall.exe; do
    [ -f "$folder/$file" ] || check "the installer put no $file into C:\\Program Files\\tarnel"
done
if [ -f "$program" ] && [ -f "$zip" ]; then
    unzip -p "$zip" "$name/tarnel.exe" | cmp -s - "$program" ||
        check "the installed tarnel.exe is not the program in $name.zip"
fi
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/tarnel/tarnel.lnk"
if [ -f "$shortcut" ]; then
    strings -a "$shortcut" | grep -qxF 'C:\Program Files\tarnel\tarnel.exe' ||
        check "the Start-menu entry does not start C:\\Program Files\\tarnel\\tarnel.exe"
else
    check "there is no Start-menu entry Programs\\tarnel\\tarnel.lnk"
fi

# The entry among the installed programs, with the publisher as the
# licence names the copyright holder.
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\tarnel'
publisher=$(sed -n 's/^Copyright (c) [0-9]* //p' "$source/LICENSE")
if wine reg query "$key" >"$session_dir/key" 2>&1; then
    value() {
        tr -d '\r' <"$session_dir/key" | awk -v name="$1" '$1 == name && $2 == "REG_SZ" {
            sub(/^[ \t]*[^ \t]+[ \t]+REG_SZ[ \t]+/, ""); print }'
    }
    for pair in "DisplayName=tarnel" "DisplayVersion=$version" "Publisher=$publisher" \
        'DisplayIcon=C:\Program Files\tarnel\tarnel.exe' 'UninstallString="C:\Program Files\tarnel\Uninstall.exe"'; do
        [ "$(value "${pair%%=*}")" = "${pair#*=}" ] ||
            check "the uninstall entry's ${pair%%=*} is '$(value "${pair%%=*}")', not '${pair#*=}'"
    done
else
    check "there is no uninstall entry $key: $(cat "$session_dir/key")"
fi

# The installed program's window, and a first picture that is not all black.
if [ -f "$program" ]; then
    program=tarnel.exe
    "$wine_run" "$folder/tarnel.exe" >"$session_dir/program.log" 2>&1 &
    program_pid=$!
    wait_until 120 "the installed program's window" window_ready
    wait_until 60 "the installed program's first frame" frame_drawn
    [ ! -s "$session_dir/program.log" ] || check "the installed program wrote: $(cat "$session_dir/program.log")"
    wineserver --kill
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
fi

if [ -f "$folder/Uninstall.exe" ]; then
    "$wine_run" "$folder/Uninstall.exe" /S || check "the uninstaller exited with status $?"
    left=$(leftovers)
    [ -z "$left" ] || check "the uninstaller left behind: $left"
fi

[ "$failures" -eq 0 ] || exit 1
echo "windows-installer: $name-setup.exe installs, starts tarnel and uninstalls without a trace"
