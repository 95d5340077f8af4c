# freeglut for Windows, built from its source as a static library and linked
# into the program: GLUT::GLUT, as find_package(GLUT) gives it elsewhere. The
# source is a pinned release, checked against its SHA-256 before anything is
# built from it. It is the orig tarball of Debian's source package of
# freeglut, fetched alone (none of the package's other files) with apt at
# configure time; TARNEL_FREEGLUT_TARBALL names a copy of the release tarball
# to use instead.
include(ExternalProject)
# The unpacked files take the time of the unpacking.
if(POLICY CMP0135)
  cmake_policy(SET CMP0135 NEW)
endif()

set(TARNEL_FREEGLUT_VERSION 3.4.0)
set(TARNEL_FREEGLUT_SHA256 3c0bcb915d9b180a97edaebd011b7a1de54583a838644dcd42bb0ea0c6f3eaec)
set(TARNEL_FREEGLUT_TARBALL "" CACHE FILEPATH
    "freeglut-${TARNEL_FREEGLUT_VERSION}.tar.gz to build freeglut from; empty: the orig tarball of Debian's source package, fetched with apt")

set(freeglut_dir ${PROJECT_BINARY_DIR}/freeglut)
set(freeglut_tarball ${freeglut_dir}/freeglut-${TARNEL_FREEGLUT_VERSION}.tar.gz)

# Moves CANDIDATE to the verified tarball's place if its SHA-256 is the pinned
# one; otherwise stops, naming both, and leaves no tarball behind.
function(tarnel_take_freeglut candidate origin)
  file(SHA256 ${candidate} came)
  if(NOT came STREQUAL TARNEL_FREEGLUT_SHA256)
    file(REMOVE ${candidate})
    message(FATAL_ERROR "freeglut ${TARNEL_FREEGLUT_VERSION} from ${origin}: expected SHA-256 "
                        "${TARNEL_FREEGLUT_SHA256}, came ${came}")
  endif()
  file(RENAME ${candidate} ${freeglut_tarball})
endfunction()

set(verified "")
if(EXISTS ${freeglut_tarball})
  file(SHA256 ${freeglut_tarball} verified)
endif()
if(NOT verified STREQUAL TARNEL_FREEGLUT_SHA256)
  file(REMOVE ${freeglut_tarball})
  file(MAKE_DIRECTORY ${freeglut_dir})
  if(TARNEL_FREEGLUT_TARBALL)
    if(NOT EXISTS ${TARNEL_FREEGLUT_TARBALL})
      message(FATAL_ERROR "TARNEL_FREEGLUT_TARBALL: no file ${TARNEL_FREEGLUT_TARBALL}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E copy ${TARNEL_FREEGLUT_TARBALL} ${freeglut_tarball}.part
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "TARNEL_FREEGLUT_TARBALL: could not copy ${TARNEL_FREEGLUT_TARBALL}")
    endif()
    tarnel_take_freeglut(${freeglut_tarball}.part ${TARNEL_FREEGLUT_TARBALL})
  else()
    set(orig freeglut_${TARNEL_FREEGLUT_VERSION}.orig.tar.gz)
    set(apt_dir ${freeglut_dir}/apt)
    message(STATUS "Fetching ${orig}, Debian's source of freeglut, with apt")
    execute_process(COMMAND sh ${PROJECT_SOURCE_DIR}/scripts/fetch-debian-source-file freeglut ${orig} ${apt_dir}
                    RESULT_VARIABLE failed)
    if(failed)
      file(REMOVE_RECURSE ${apt_dir})
      message(FATAL_ERROR "freeglut ${TARNEL_FREEGLUT_VERSION}: the fetch of ${orig} from Debian failed (above); "
                          "TARNEL_FREEGLUT_TARBALL may name a copy of the release tarball instead")
    endif()
    file(RENAME ${apt_dir}/${orig} ${freeglut_tarball}.part)
    file(REMOVE_RECURSE ${apt_dir})
    tarnel_take_freeglut(${freeglut_tarball}.part "Debian's source package")
  endif()
endif()

# The library builds with the program's compilers and flags (the same
# toolchain file, the paths of this machine kept out, its own warnings
# silenced) and installs its header as GL/glut.h.
set(freeglut_prefix ${freeglut_dir}/install)
set(freeglut_library ${freeglut_prefix}/lib/${CMAKE_STATIC_LIBRARY_PREFIX}glut${CMAKE_STATIC_LIBRARY_SUFFIX})
ExternalProject_Add(
  freeglut
  URL ${freeglut_tarball}
  URL_HASH SHA256=${TARNEL_FREEGLUT_SHA256}
  PREFIX ${freeglut_dir}
  INSTALL_DIR ${freeglut_prefix}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
             -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
             "-DCMAKE_C_FLAGS=-ffp-contract=off -ffile-prefix-map=${freeglut_dir}=. -w"
             -DFREEGLUT_BUILD_STATIC_LIBS=ON
             -DFREEGLUT_BUILD_SHARED_LIBS=OFF
             -DFREEGLUT_BUILD_DEMOS=OFF
             -DFREEGLUT_REPLACE_GLUT=ON
  BUILD_BYPRODUCTS ${freeglut_library})

# The headers exist once freeglut is installed; the target names them now.
file(MAKE_DIRECTORY ${freeglut_prefix}/include)
add_library(GLUT::GLUT STATIC IMPORTED)
set_target_properties(
  GLUT::GLUT
  PROPERTIES IMPORTED_LOCATION ${freeglut_library}
             INTERFACE_INCLUDE_DIRECTORIES ${freeglut_prefix}/include
             INTERFACE_COMPILE_DEFINITIONS FREEGLUT_STATIC
             INTERFACE_LINK_LIBRARIES "OpenGL::GLU;OpenGL::GL;gdi32;winmm")
add_dependencies(GLUT::GLUT freeglut)
