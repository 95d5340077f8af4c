# Writes the package's copyright file in Debian's machine-readable format
# (copyright-format 1.0) from LICENSE: the notice's holders and the licence's
# text, so that the two never disagree.
# Usage: cmake -DLICENSE=LICENSE -DPACKAGE=NAME -DOUTPUT=copyright -P debian-copyright.cmake
cmake_minimum_required(VERSION 3.16)

file(READ "${LICENSE}" text)
# LICENSE is the licence's title, the copyright notice, then the licence's
# paragraphs.
if(NOT text MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "${LICENSE} is not the MIT licence's title, a copyright line and its text")
endif()
set(holders "${CMAKE_MATCH_1}")
set(body "${CMAKE_MATCH_2}")
string(REGEX REPLACE "\n+$" "" body "${body}")
# In a field's continuation lines every line starts with a space, and an empty
# line is a lone dot.
string(REPLACE "\n\n" "\n.\n" body "${body}")
string(REPLACE "\n" "\n " body "${body}")

file(WRITE "${OUTPUT}"
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${PACKAGE}\n"
     "\n"
     "Files: *\n"
     "Copyright: ${holders}\n"
     "License: Expat\n"
     " ${body}\n")
