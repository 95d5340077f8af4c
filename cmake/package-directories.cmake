# Run by CPack after it installs into its staging tree and before it packs
# that tree. The install makes directories through the packager's umask (a
# umask of 077 makes them 0700); a package's directories are 0755.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(directories)
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY ${entry})
    list(APPEND directories ${entry})
  endif()
endforeach()
file(CHMOD ${directories} DIRECTORY_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
