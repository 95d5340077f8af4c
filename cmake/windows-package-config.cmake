# Read by cpack before it builds each Windows package: the time of the last
# commit for the files in the zip, and the installer named as one.
include(${CMAKE_CURRENT_LIST_DIR}/package-time.cmake)
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_FILE_NAME}-setup)
endif()
# A zip keeps its files' times as local times; in UTC they read the same in
# every time zone that the packager works in.
set(ENV{TZ} UTC0)
