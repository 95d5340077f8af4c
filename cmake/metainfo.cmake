# Writes the AppStream metainfo from its template, with one <release> per
# release in CHANGELOG.md, newest first, its items as the release's list.
# Usage: cmake -DCHANGELOG=CHANGELOG.md -DTEMPLATE=NAME.metainfo.xml.in
#              -DOUTPUT=NAME.metainfo.xml -P metainfo.cmake
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)

tarnel_read_changelog("${CHANGELOG}")
set(TARNEL_RELEASES_XML "")
foreach(version IN LISTS TARNEL_RELEASES)
  string(APPEND TARNEL_RELEASES_XML
         "\n    <release version=\"${version}\" date=\"${TARNEL_RELEASE_${version}_DATE}\">\n"
         "      <description>\n        <ul>\n")
  foreach(number RANGE 1 ${TARNEL_RELEASE_${version}_ITEMS})
    set(item "${TARNEL_RELEASE_${version}_ITEM_${number}}")
    string(REPLACE "&" "&amp;" item "${item}")
    string(REPLACE "<" "&lt;" item "${item}")
    string(REPLACE ">" "&gt;" item "${item}")
    string(REPLACE "\n" " " item "${item}")
    string(APPEND TARNEL_RELEASES_XML "          <li>${item}</li>\n")
  endforeach()
  string(APPEND TARNEL_RELEASES_XML "        </ul>\n      </description>\n    </release>")
endforeach()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
