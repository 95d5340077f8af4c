# Reads CHANGELOG.md, the one changelog the project keeps, for the files that
# are made from it: the Debian changelog, the AppStream releases and the
# fallback time of the package's files. cpack reads it too, with no policy
# set, so it keeps to commands that behave the same under every policy.
#
# A release is a "## VERSION - YYYY-MM-DD" heading, then one paragraph for
# the people who choose the game in a software centre, then its items: "- "
# lines, each with the lines indented by two spaces under it, which say what
# changed in the words of those who build and package it. Text before the
# first release is the file's introduction and is not read.

# Sets, in the caller's scope, TARNEL_RELEASES (the versions, newest first) and
# for each version V: TARNEL_RELEASE_V_DATE, TARNEL_RELEASE_V_NOTES (the
# paragraph, its lines joined by spaces), TARNEL_RELEASE_V_ITEMS (the item
# count) and TARNEL_RELEASE_V_ITEM_N for N from 1, each item's lines joined by
# newlines. A line of any other shape inside a release stops with an error, so
# that nothing written there is silently left out.
function(tarnel_read_changelog path)
  file(READ "${path}" text)
  set(releases "")
  set(version "")
  set(count 0)
  set(number 0)
  while(NOT text STREQUAL "")
    # Line by line, without the list commands, which would split at any
    # semicolon in the text.
    string(FIND "${text}" "\n" end)
    if(end EQUAL -1)
      set(line "${text}")
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${end} line)
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${text}" ${end} -1 text)
    endif()
    math(EXPR number "${number} + 1")

    if(line MATCHES "^## ")
      if(NOT line MATCHES "^## ([0-9][0-9A-Za-z.+~]*) - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
        message(FATAL_ERROR "${path}:${number}: a release heading is \"## VERSION - YYYY-MM-DD\": ${line}")
      endif()
      if(NOT version STREQUAL "")
        _tarnel_end_release()
      endif()
      set(version "${CMAKE_MATCH_1}")
      list(FIND releases "${version}" earlier)
      if(NOT earlier EQUAL -1)
        message(FATAL_ERROR "${path}:${number}: release ${version} appears twice")
      endif()
      list(APPEND releases "${version}")
      set(TARNEL_RELEASE_${version}_DATE "${CMAKE_MATCH_2}" PARENT_SCOPE)
      set(count 0)
      set(item "")
      set(notes "")
      set(notes_ended FALSE)
    elseif(version STREQUAL "")
      # The introduction.
    elseif(line STREQUAL "")
      # A blank line ends the paragraph, or lies between items.
      if(NOT notes STREQUAL "")
        set(notes_ended TRUE)
      endif()
    elseif(count EQUAL 0 AND item STREQUAL "" AND NOT notes_ended AND line MATCHES "^[^ -]")
      if(notes STREQUAL "")
        set(notes "${line}")
      else()
        string(APPEND notes " ${line}")
      endif()
    elseif(line MATCHES "^- (.*)$")
      if(NOT item STREQUAL "")
        _tarnel_end_item()
      endif()
      set(item "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([^ ].*)$" AND NOT item STREQUAL "")
      string(APPEND item "\n${CMAKE_MATCH_1}")
    else()
      message(FATAL_ERROR "${path}:${number}: inside a release, one paragraph comes first; then a line "
                          "is an item (\"- \") or belongs to one (indented by two spaces): ${line}")
    endif()
  endwhile()
  if(version STREQUAL "")
    message(FATAL_ERROR "${path} has no release")
  endif()
  _tarnel_end_release()
  set(TARNEL_RELEASES "${releases}" PARENT_SCOPE)
endfunction()

# Helpers of tarnel_read_changelog: they close the item and the release it is
# reading, in its scope.
macro(_tarnel_end_item)
  math(EXPR count "${count} + 1")
  set(TARNEL_RELEASE_${version}_ITEM_${count} "${item}" PARENT_SCOPE)
  set(item "")
endmacro()

macro(_tarnel_end_release)
  if(NOT item STREQUAL "")
    _tarnel_end_item()
  endif()
  if(notes STREQUAL "")
    message(FATAL_ERROR "${path}: release ${version} has no paragraph for software centres under its heading")
  endif()
  if(count EQUAL 0)
    message(FATAL_ERROR "${path}: release ${version} has no items")
  endif()
  set(TARNEL_RELEASE_${version}_NOTES "${notes}" PARENT_SCOPE)
  set(TARNEL_RELEASE_${version}_ITEMS ${count} PARENT_SCOPE)
endmacro()

# Sets out_days to the number of days from 1970-01-01 to the date YYYY-MM-DD,
# and out_weekday to its weekday, 0 for Sunday. Days are counted in years that
# start on 1 March, so that the leap day comes last.
function(tarnel_days_since_epoch date out_days out_weekday)
  if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "not a date YYYY-MM-DD: ${date}")
  endif()
  set(year ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})
  set(day ${CMAKE_MATCH_3})
  # Without leading zeros, which math() could read as octal.
  string(REGEX REPLACE "^0" "" month ${month})
  string(REGEX REPLACE "^0" "" day ${day})
  if(year LESS 1970 OR month LESS 1 OR month GREATER 12 OR day LESS 1 OR day GREATER 31)
    message(FATAL_ERROR "not a date from 1970 on: ${date}")
  endif()
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month_from_march "${month} + 9")
  else()
    math(EXPR month_from_march "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${month_from_march} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  # 719468 days lie between 0000-03-01 and 1970-01-01, a Thursday.
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  math(EXPR weekday "(${days} + 4) % 7")
  set(${out_days} ${days} PARENT_SCOPE)
  set(${out_weekday} ${weekday} PARENT_SCOPE)
endfunction()
