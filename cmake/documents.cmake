# What an install puts beside the program on POSIX systems: the manual page and the changelog
# gzipped as Debian's policy asks (-n: no name or time inside, so that two builds give the same
# bytes), the copyright file in Debian's machine-readable form, and the completions for bash, zsh
# and fish.
find_program(OFFSETDB_GZIP gzip REQUIRED)
set(documents ${PROJECT_BINARY_DIR}/documents)
file(MAKE_DIRECTORY ${documents})

# The changelog names the version, as the manual page does: a release must not ship a stale one.
file(STRINGS packaging/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^offsetdb \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog does not begin with version ${PROJECT_VERSION}")
endif()

set(gzipped)
foreach(source man/offsetdb.1 packaging/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${documents}/${name}.gz
    COMMAND sh -c "'${OFFSETDB_GZIP}' -9 -n -c '${PROJECT_SOURCE_DIR}/${source}' > '${name}.gz'"
    WORKING_DIRECTORY ${documents}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND gzipped ${documents}/${name}.gz)
endforeach()
add_custom_target(gzipped_documents ALL DEPENDS ${gzipped})

# The licence's permission text, as the copyright format wants it: each line indented by one
# blank, an empty line written as a full stop.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
file(READ LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" permission)
string(SUBSTRING "${licence}" ${permission} -1 licence_text)
string(STRIP "${licence_text}" licence_text)
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text "${licence_text}")
set(offsetdb_licence_text " ${licence_text}")
configure_file(packaging/copyright.in ${documents}/copyright @ONLY)

install(FILES ${documents}/offsetdb.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${documents}/copyright ${documents}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES completion/offsetdb DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES completion/_offsetdb DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES completion/offsetdb.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# The package for CMake: find_package(offsetdb) gives the program as offsetdb::offsetdb and the
# function offsetdb_add_listing. The program serves a build of any word size.
include(CMakePackageConfigHelpers)
set(package_directory ${CMAKE_INSTALL_LIBDIR}/cmake/offsetdb)
install(EXPORT offsetdbTargets NAMESPACE offsetdb:: DESTINATION ${package_directory})
write_basic_package_version_file(${documents}/offsetdbConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES cmake/offsetdbConfig.cmake ${documents}/offsetdbConfigVersion.cmake
        DESTINATION ${package_directory})
