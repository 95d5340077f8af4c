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

# pe_section FILE OFFSET: the name of the section whose bytes in FILE hold
# OFFSET, or "the headers" outside every section.
pe_section() {
    x86_64-w64-mingw32-objdump -h "$1" | {
        # Sections without bytes in the file, such as .bss, start at 0.
        while read -r index name size _ _ start _; do
            case $index in *[!0-9]* | "") continue ;; esac
            if [ $((0x$start)) -ne 0 ] && [ "$2" -ge $((0x$start)) ] && [ "$2" -lt $((0x$start + 0x$size)) ]; then
                echo "$name"
                return
            fi
        done
        echo "the headers"
    }
}
