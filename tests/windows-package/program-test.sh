#!/bin/sh
# The Windows program as Windows reads it: a 64-bit GUI program (no console
# window behind it) that imports only DLLs every Windows has, whose header
# carries no link time, with the project's icon and a version resource that
# names the product, its version and its copyright.
# Usage: program-test.sh BUILD_DIR SOURCE_DIR VERSION
set -eu
build=$1 source=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd -P)
test_name=windows-program
# shellcheck source=tests/windows-package/check.sh
. "$here/check.sh"
# shellcheck source=tests/windows-package/pe.sh
. "$here/pe.sh"
exe=$build/tarnel.exe
[ -f "$exe" ] || stop "there is no $exe"

# The DLLs that come with every Windows: the C runtime, the kernel, windows
# and their drawing, OpenGL with GLU, the multimedia timer, the registry.
system_dlls="advapi32.dll gdi32.dll glu32.dll kernel32.dll msvcrt.dll opengl32.dll user32.dll winmm.dll"
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]\n' '[:lower:] ')
imports=${imports% }
case " $imports " in
*" opengl32.dll "*) ;;
*) fail "tarnel.exe does not import opengl32.dll (objdump lists: $imports)" ;;
esac
for dll in $imports; do
    case " $system_dlls " in
    *" $dll "*) ;;
    *) fail "tarnel.exe imports $dll, which is not a DLL that every Windows has" ;;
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
    fail "tarnel.exe has no icon resource"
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
    check OriginalFilename tarnel.exe
    check LegalCopyright "$copyright"
else
    fail "tarnel.exe has no version resource"
fi

passed "tarnel.exe is a 64-bit GUI program importing only $imports, with no link time, its icon and version $version"
