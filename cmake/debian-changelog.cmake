# Writes the Debian changelog of the package from CHANGELOG.md: one entry per
# release, newest first, each item a "*" bullet, signed by the maintainer at
# midnight UTC of the release's day.
# Usage: cmake -DCHANGELOG=CHANGELOG.md -DPACKAGE=NAME -DMAINTAINER="Name <address>"
#              -DOUTPUT=changelog -P debian-changelog.cmake
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)

tarnel_read_changelog("${CHANGELOG}")
set(weekdays Sun Mon Tue Wed Thu Fri Sat)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(text "")
foreach(version IN LISTS TARNEL_RELEASES)
  set(date ${TARNEL_RELEASE_${version}_DATE})
  tarnel_days_since_epoch(${date} days weekday)
  list(GET weekdays ${weekday} weekday_name)
  string(SUBSTRING ${date} 5 2 month)
  string(REGEX REPLACE "^0" "" month ${month})
  math(EXPR month "${month} - 1")
  list(GET months ${month} month_name)
  string(SUBSTRING ${date} 0 4 year)
  string(SUBSTRING ${date} 8 2 day)

  if(NOT text STREQUAL "")
    string(APPEND text "\n")
  endif()
  string(APPEND text "${PACKAGE} (${version}) unstable; urgency=medium\n\n")
  foreach(number RANGE 1 ${TARNEL_RELEASE_${version}_ITEMS})
    string(REPLACE "\n" "\n    " item "${TARNEL_RELEASE_${version}_ITEM_${number}}")
    string(APPEND text "  * ${item}\n")
  endforeach()
  string(APPEND text "\n -- ${MAINTAINER}  ${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000\n")
endforeach()

# Debian's tools want changelog lines of at most 80 columns.
string(REGEX MATCHALL "[^\n]*\n" lines "${text}")
foreach(line IN LISTS lines)
  string(LENGTH "${line}" length)
  if(length GREATER 81)
    message(FATAL_ERROR "${CHANGELOG}: this line is longer than 80 columns in the Debian changelog: ${line}")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${text}")
