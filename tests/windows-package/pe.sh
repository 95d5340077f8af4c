# Reading a Windows program's PE header, for the scripts that source this
# shellcheck shell=sh
# file.

# le FILE OFFSET SIZE: the little-endian unsigned number of SIZE bytes (at
# most 4) at OFFSET in FILE.
le() {
    od -An -tu1 -j "$2" -N "$3" "$1" | awk '{ for (i = NF; i > 0; i--) v = v * 256 + $i } END { print v + 0 }'
}

# pe_header FILE: the offset of the PE signature, which the DOS header keeps
# at 0x3c.
pe_header() {
    le "$1" 60 4
}

# pe_section FILE OFFSET: what of FILE holds OFFSET: a field of the PE
# header that changes from build to build, the headers, the name of a
# section, or the data after the sections (where an installer keeps its
# files).
pe_section() {
    pe_at=$(pe_header "$1")
    if [ "$2" -ge $((pe_at + 8)) ] && [ "$2" -lt $((pe_at + 12)) ]; then
        echo "the header's TimeDateStamp"
        return
    fi
    if [ "$2" -ge $((pe_at + 24 + 64)) ] && [ "$2" -lt $((pe_at + 24 + 68)) ]; then
        echo "the header's CheckSum"
        return
    fi
    x86_64-w64-mingw32-objdump -h "$1" | {
        # Sections without bytes in the file, such as .bss, start at 0.
        first_start="" end=0
        while read -r index name size _ _ start _; do
            case $index in *[!0-9]* | "") continue ;; esac
            [ $((0x$start)) -ne 0 ] || continue
            if [ "$2" -ge $((0x$start)) ] && [ "$2" -lt $((0x$start + 0x$size)) ]; then
                echo "$name"
                return
            fi
            : "${first_start:=$((0x$start))}"
            [ $((0x$start + 0x$size)) -le "$end" ] || end=$((0x$start + 0x$size))
        done
        if [ "$2" -lt "${first_start:-0}" ]; then
            echo "the headers"
        elif [ "$2" -ge "$end" ]; then
            echo "the data after the sections"
        else
            echo "the padding between the sections"
        fi
    }
}
