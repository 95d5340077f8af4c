#!/bin/sh
# The installer under Wine, as a Windows user runs it, in a Wine prefix of its
# own on a private X server: it installs silently (/S) into Program Files,
# with a Start-menu entry and an entry among the installed programs, and the
# screen saver where the Screen Saver Settings list them, the 64-bit
# System32; the installed program opens its window and draws its first
# picture; the uninstaller, silent too, leaves nothing of tarnel in the
# prefix: no file, no Start-menu entry, no registry key, not even the
# speed that the screen saver's Settings keep for the user. Installed with
# /SCREENSAVER, tarnel is the screen saver, and once uninstalled none is;
# another screen saver chosen stays chosen. The prefix is in the build tree,
# where wine-run can make it a copy of TARNEL_WINE_TEMPLATE; it goes when
# the test passes, and stays for a look when it fails.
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

export WINEPREFIX="$build/wine-prefix-installer" WINEDEBUG=-all
rm -rf "$WINEPREFIX"
# Every Wine process of the prefix ends with the test.
trap 'wineserver --kill 2>/dev/null || true; stop_session' EXIT
start_server

# The screen saver chosen, HKCU\Control Panel\Desktop's SCRNSAVE.EXE, in
# lower case; empty when none is.
chosen_saver() {
    wine reg query 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE 2>/dev/null | tr -d '\r' |
        awk '$1 == "SCRNSAVE.EXE" { sub(/^[ \t]*[^ \t]+[ \t]+REG_SZ[ \t]+/, ""); print tolower($0) }'
}

# The uninstaller, silently, and the wait for it to be done: it runs on
# from a copy of itself once the one started ends, and Wine writes the
# registry out once its server has stopped.
uninstall() {
    "$wine_run" "$folder/Uninstall.exe" /S || check "the uninstaller exited with status $?"
    wineserver --wait
}

# Everything of tarnel in the prefix, once an uninstall is done: files and
# folders by name, and registry keys and values.
leftovers() {
    # By the path inside the prefix: the build tree's own may name tarnel.
    (cd "$WINEPREFIX" && find . -ipath '*tarnel*') | sed 's|^\./||'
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
system32="$WINEPREFIX/drive_c/windows/system32"
if [ -f "$system32/tarnel.scr" ]; then
    if [ -f "$zip" ]; then
        unzip -p "$zip" "$name/tarnel.scr" | cmp -s - "$system32/tarnel.scr" ||
            check "the installed tarnel.scr is not the screen saver in $name.zip"
    fi
else
    check "the installer put no tarnel.scr into C:\\windows\\system32, where the Screen Saver Settings list the screen savers"
fi
[ ! -e "$WINEPREFIX/drive_c/windows/syswow64/tarnel.scr" ] ||
    check "the installer put tarnel.scr into SysWOW64, the 32-bit System32, where the Screen Saver Settings do not look"
[ ! -e "$folder/tarnel.scr" ] || check "the installer left a second tarnel.scr in C:\\Program Files\\tarnel"
[ -z "$(chosen_saver)" ] || check "the silent install without /SCREENSAVER made $(chosen_saver) the screen saver"
# The screen saver's speed is the user's to set in its Settings: the
# installer writes none.
! wine reg query 'HKCU\Software\tarnel' >/dev/null 2>&1 ||
    check "the installer wrote HKCU\\Software\\tarnel: $(wine reg query 'HKCU\Software\tarnel' | tr -d '\r')"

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
    # A speed set in the screen saver's Settings, which the uninstaller
    # removes, and its key, for the user who runs it.
    wine reg add 'HKCU\Software\tarnel' /v ScreenSaverSpeed /d 2.5 /f >/dev/null 2>&1 ||
        check "no speed could be stored for the uninstaller to remove"
    uninstall
    left=$(leftovers)
    [ -z "$left" ] || check "the uninstaller left behind: $left"
fi

# Made the screen saver at the install, and none once uninstalled.
installed_saver='c:\windows\system32\tarnel.scr'
"$wine_run" "$setup" /S /SCREENSAVER || check "the installer with /SCREENSAVER exited with status $?"
[ "$(chosen_saver)" = "$installed_saver" ] ||
    check "the install with /SCREENSAVER made '$(chosen_saver)' the screen saver, not '$installed_saver'"
uninstall
[ -z "$(chosen_saver)" ] || check "once tarnel, the screen saver, is uninstalled, '$(chosen_saver)' is chosen"
left=$(leftovers)
[ -z "$left" ] || check "the uninstaller of the chosen screen saver left behind: $left"

# Another screen saver chosen stays chosen.
other_saver='c:\windows\system32\other.scr'
"$wine_run" "$setup" /S || check "the installer exited with status $?"
wine reg add 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE /d "$other_saver" /f >/dev/null 2>&1
uninstall
[ "$(chosen_saver)" = "$other_saver" ] ||
    check "the uninstaller changed the screen saver chosen, $other_saver, to '$(chosen_saver)'"

[ "$failures" -eq 0 ] || exit 1
wineserver --kill
rm -rf "$WINEPREFIX" "$WINEPREFIX.lock" "$WINEPREFIX.log"
echo "windows-installer: $name-setup.exe installs, starts tarnel and uninstalls without a trace"
