#!/bin/sh
# The Windows programs as Windows reads them, tarnel.exe and the screen
# saver tarnel.scr: each a 64-bit GUI program (no console window behind it)
# that imports only DLLs every Windows has, whose header carries no link
# time, with the project's icon, a version resource that names the product,
# its version, its file and its copyright, and an application manifest that
# declares it aware of the system DPI. The screen saver's name in the Screen
# Saver Settings' list is its string 1.
# Usage: program-test.sh BUILD_DIR SOURCE_DIR VERSION
set -eu
build=$1 source=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd -P)
test_name=windows-program
# shellcheck source=tests/windows-package/check.sh
. "$here/check.sh"
# shellcheck source=tests/windows-package/pe.sh
. "$here/pe.sh"
# check_program FILE: the checks of one program, each failure named after it.
check_program() {
    exe=$1 name=${1##*/}
    if [ ! -f "$exe" ]; then
        fail "there is no $exe"
        return
    fi

    # The DLLs that come with every Windows: the C runtime, the kernel, windows
    # and their drawing, OpenGL with GLU, the multimedia timer, the registry,
    # the common controls.
    system_dlls="advapi32.dll comctl32.dll gdi32.dll glu32.dll kernel32.dll msvcrt.dll opengl32.dll user32.dll winmm.dll"
    imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]\n' '[:lower:] ')
    imports=${imports% }
    case " $imports " in
    *" opengl32.dll "*) ;;
    *) fail "$name does not import opengl32.dll (objdump lists: $imports)" ;;
    esac
    for dll in $imports; do
        case " $system_dlls " in
        *" $dll "*) ;;
        *) fail "$name imports $dll, which is not a DLL that every Windows has" ;;
        esac
    done

    pe=$(pe_header "$exe")
    [ "$(le "$exe" "$pe" 4)" = 17744 ] || fail "no PE signature at offset $pe"
    [ "$(le "$exe" $((pe + 4)) 2)" = 34404 ] || fail "the machine is $(le "$exe" $((pe + 4)) 2), not x86-64 (34404)"
    stamp=$(le "$exe" $((pe + 8)) 4)
    [ "$stamp" = 0 ] || fail "the header's TimeDateStamp is $stamp, a link time, not 0"
    optional=$((pe + 24))
    [ "$(le "$exe" $optional 2)" = 523 ] || fail "the optional header is not PE32+ (magic $(le "$exe" $optional 2))"
    subsystem=$(le "$exe" $((optional + 68)) 2)
    case $subsystem in
    2) ;;
    3) fail "the subsystem is 3, a console program: a console window opens behind it" ;;
    *) fail "the subsystem is $subsystem, not 2 (Windows GUI)" ;;
    esac

    # The icon, at the sizes Windows shows: 16 in title bars and lists, 32 and
    # 48 on the desktop and in Explorer, 256 in its large views.
    if wrestool -x --type=14 --output="$tmp/icon.ico" "$exe" 2>/dev/null && [ -s "$tmp/icon.ico" ]; then
        sizes=$(icotool --list "$tmp/icon.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\1 .*/\1/p' | tr '\n' ' ')
        sizes=${sizes% }
        for size in 16 32 48 256; do
            case " $sizes " in
            *" $size "*) ;;
            *) fail "the icon has no ${size}x$size image (it has: $sizes)" ;;
            esac
        done
    else
        fail "$name has no icon resource"
    fi

    # The version resource's strings, each a key followed by its value.
    wrestool -x --raw --type=16 "$exe" 2>/dev/null | iconv -c -f UTF-16LE -t UTF-8 | tr '\000' '\n' >"$tmp/version"
    if [ -s "$tmp/version" ]; then
        copyright=$(grep '^Copyright ' "$source/LICENSE")
        check() { # KEY VALUE
            came=$(awk -v key="$1" 'found && $0 != "" { print; exit } substr($0, length($0) - length(key) + 1) == key { found = 1 }' "$tmp/version")
            [ "$came" = "$2" ] || fail "the version resource's $1 is '$came', not '$2'"
        }
        check ProductName tarnel
        check ProductVersion "$version"
        check FileVersion "$version"
        check OriginalFilename "$name"
        check LegalCopyright "$copyright"
    else
        fail "$name has no version resource"
    fi

    # The application manifest, which Windows reads as it starts the program:
    # resource 1 of type 24 (RT_MANIFEST). Windows refuses to start a program
    # whose manifest is not well-formed XML. Its values are read by where they
    # stand, namespaces and all, as Windows reads them: aware of the system DPI
    # (dpiAware for Windows Vista to 10 1511, dpiAwareness after), run as
    # Windows 7, 8, 8.1 and 10 or 11 (their supportedOS GUIDs, which Microsoft
    # gives), with the rights of the user who starts it.
    if wrestool -x --raw --type=24 --name=1 "$exe" >"$tmp/manifest" 2>/dev/null && [ -s "$tmp/manifest" ]; then
        if python3 - "$tmp/manifest" >"$tmp/manifest-values" 2>&1 <<'EOF'; then
import sys
import xml.etree.ElementTree as tree

v1 = "{urn:schemas-microsoft-com:asm.v1}"
v3 = "{urn:schemas-microsoft-com:asm.v3}"
settings = v3 + "application/" + v3 + "windowsSettings/"
try:
    root = tree.parse(sys.argv[1]).getroot()
except tree.ParseError as error:
    sys.exit(str(error))
print("root", root.tag, root.get("manifestVersion"))
for name, path in [
    ("dpiAware", settings + "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware"),
    ("dpiAwareness", settings + "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness"),
]:
    print(name, " ".join((found.text or "").strip() for found in root.findall(path)))
print("supportedOS", " ".join(sorted(found.get("Id") for found in root.findall(
    "{urn:schemas-microsoft-com:compatibility.v1}compatibility/"
    "{urn:schemas-microsoft-com:compatibility.v1}application/"
    "{urn:schemas-microsoft-com:compatibility.v1}supportedOS"))))
print("level", " ".join(found.get("level") for found in root.iter(v3 + "requestedExecutionLevel")))
identity = root.find(v1 + "assemblyIdentity")
print("identity", "" if identity is None else " ".join(
    [identity.get("name", ""), identity.get("version", ""), identity.get("processorArchitecture", "")]))
EOF
            value() { sed -n "s/^$1 //p" "$tmp/manifest-values"; }
            manifest() { # NAME EXPECTED WHAT
                [ "$(value "$1")" = "$2" ] || fail "the manifest's $3 is '$(value "$1")', not '$2'"
            }
            manifest root "{urn:schemas-microsoft-com:asm.v1}assembly 1.0" "root element and manifestVersion"
            manifest dpiAware true "dpiAware (system-aware on Windows Vista to 10 1511)"
            manifest dpiAwareness system "dpiAwareness (system-aware on Windows 10 1607 and later)"
            # Windows 7, 8, 10 and 11, 8.1, in the order of their GUIDs.
            manifest supportedOS "{1f676c76-80e1-4239-95bb-83d0f6d0da78} {35138b9a-5d96-4fbd-8e2d-a2440225f93a} {4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38} {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}" \
                "supportedOS list (Windows 8.1, 7, 8, 10 and 11)"
            manifest level asInvoker "requestedExecutionLevel"
            manifest identity "tarnel $version.0 amd64" "assemblyIdentity (name, version, processorArchitecture)"
        else
            fail "the manifest is not well-formed XML: $(cat "$tmp/manifest-values")"
        fi
    else
        fail "$name has no application manifest (resource 1 of type 24)"
    fi
}

check_program "$build/tarnel.exe"
check_program "$build/tarnel.scr"
# The screen saver's name in the list, as Windows reads it from string 1:
# block 1 holds strings 0 to 15, each a UTF-16 length and its text, and
# string 0 is empty.
if wrestool -x --raw --type=6 --name=1 "$build/tarnel.scr" >"$tmp/strings" 2>/dev/null && [ -s "$tmp/strings" ]; then
    length=$(le "$tmp/strings" 2 2)
    listed=$(dd if="$tmp/strings" bs=1 skip=4 count=$((length * 2)) 2>/dev/null | iconv -f UTF-16LE -t UTF-8)
    [ "$listed" = tarnel ] || fail "tarnel.scr's string 1, its name in the list of screen savers, is '$listed', not 'tarnel'"
else
    fail "tarnel.scr has no string table with its name in the list of screen savers"
fi

passed "tarnel.exe and tarnel.scr are 64-bit GUI programs with only system DLLs, no link time, their icon, version $version and their manifest"
