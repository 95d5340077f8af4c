# The package's maintainer, found the way Debian's own tools find it: the name
# in DEBFULLNAME and the address in DEBEMAIL (or both in DEBEMAIL, as
# "Name <address>"), read when the build is configured. Without both, a
# default whose address lies under the reserved .invalid domain, so that it
# is plainly no mailbox that anyone reads.
set(TARNEL_DEFAULT_MAINTAINER "tarnel developers <no-reply@tarnel.invalid>")

# Sets out to the maintainer, "Name <address>".
function(tarnel_maintainer out)
  set(name "$ENV{DEBFULLNAME}")
  set(address "$ENV{DEBEMAIL}")
  if(address MATCHES "^(.*[^ ]) *<([^<>]+)>$")
    if(name STREQUAL "")
      set(name "${CMAKE_MATCH_1}")
    endif()
    set(address "${CMAKE_MATCH_2}")
  endif()
  if(name STREQUAL "" OR address STREQUAL "")
    set(${out} "${TARNEL_DEFAULT_MAINTAINER}" PARENT_SCOPE)
  else()
    set(${out} "${name} <${address}>" PARENT_SCOPE)
  endif()
endfunction()
