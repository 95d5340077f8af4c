# Writes the AppStream metainfo from its template, with one <release> per
# release in CHANGELOG.md, newest first, described by the paragraph under its
# heading: a software centre shows it to people choosing a game, so the items,
# which speak to packagers, stay out.
# Usage: cmake -DCHANGELOG=CHANGELOG.md -DTEMPLATE=NAME.metainfo.xml.in
#              -DOUTPUT=NAME.metainfo.xml -P metainfo.cmake
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)

tarnel_read_changelog("${CHANGELOG}")
set(TARNEL_RELEASES_XML "")
foreach(version IN LISTS TARNEL_RELEASES)
  set(notes "${TARNEL_RELEASE_${version}_NOTES}")
  string(REPLACE "&" "&amp;" notes "${notes}")
  string(REPLACE "<" "&lt;" notes "${notes}")
  string(REPLACE ">" "&gt;" notes "${notes}")
  string(APPEND TARNEL_RELEASES_XML
         "\n    <release version=\"${version}\" date=\"${TARNEL_RELEASE_${version}_DATE}\">\n"
         "      <description>\n        <p>${notes}</p>\n      </description>\n    </release>")
endforeach()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
