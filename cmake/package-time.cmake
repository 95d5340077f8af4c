# Read by cpack before it builds the package. cpack stamps the archives in the
# package and every file in them with SOURCE_DATE_EPOCH, when that is set, and
# leaves out the compressor's time stamp; otherwise it stamps them with the
# time of the build. So that the same commit gives the same package, the time
# is the last commit's, as Reproducible Builds defines it; a SOURCE_DATE_EPOCH
# set by the caller wins. Outside a git work tree of the project, for example
# in an unpacked release, it is midnight UTC of the newest release's day in
# CHANGELOG.md.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()

execute_process(
  COMMAND git -C ${CPACK_TARNEL_SOURCE_DIR} rev-parse --show-toplevel
  OUTPUT_VARIABLE top
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE not_git
  ERROR_QUIET)
set(epoch "")
if(NOT not_git)
  # The project's own work tree, not one that it happens to lie in.
  get_filename_component(top ${top} REALPATH)
  get_filename_component(source ${CPACK_TARNEL_SOURCE_DIR} REALPATH)
  if(top STREQUAL source)
    execute_process(
      COMMAND git -C ${source} log -1 --format=%ct
      OUTPUT_VARIABLE epoch
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET)
  endif()
endif()
if(epoch MATCHES "^[0-9]+$")
  set(origin "the last commit")
else()
  include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
  tarnel_read_changelog(${CPACK_TARNEL_SOURCE_DIR}/CHANGELOG.md)
  list(GET TARNEL_RELEASES 0 newest)
  tarnel_days_since_epoch(${TARNEL_RELEASE_${newest}_DATE} days weekday)
  math(EXPR epoch "${days} * 86400")
  set(origin "the day of release ${newest}")
endif()
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
message(STATUS "The package's time: ${epoch}, ${origin}")
