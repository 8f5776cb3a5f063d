# The packages: for Debian, made by cpack -G DEB in a configured build (the package preset uses
# the release build), its dependencies worked out from the executable by dpkg-shlibdeps; for
# Windows, offsetdb-X.Y.Z-win64.zip (the windows preset).
# Whoever builds the package answers for it: the cache variable, else DEBFULLNAME and DEBEMAIL
# as Debian's own tools take them (DEBEMAIL alone may hold "Name <address>"), else the project.
set(OFFSETDB_PACKAGE_MAINTAINER ""
    CACHE STRING "Name and e-mail address for the Maintainer field of the Debian package")
if(OFFSETDB_PACKAGE_MAINTAINER)
  set(offsetdb_maintainer "${OFFSETDB_PACKAGE_MAINTAINER}")
elseif("$ENV{DEBEMAIL}" MATCHES "^[^<]+ <[^>]+>$")
  set(offsetdb_maintainer "$ENV{DEBEMAIL}")
elseif(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(offsetdb_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(offsetdb_maintainer "offsetdb developers <offsetdb@example.org>")
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
set(CPACK_PACKAGE_NAME offsetdb)
set(CPACK_PACKAGE_VENDOR offsetdb)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "text to position-offset byte codes, saved as an assembler DB listing")
# Wrapped as a Debian description wants it: each line becomes one of the package's.
set(CPACK_PACKAGE_DESCRIPTION
    "offsetdb reads a text ending in @, lowers every byte by its position in the
text (modulo 256), shows the results as signed decimal numbers and, on request,
saves them to Wenlowe.txt as a DB data definition labelled VarName, ready to
paste into an assembler source whose decoding loop adds the position back.
From the command line it writes the listing of a whole file, for a build step
or a script, and reads a listing back to the bytes it stands for.")
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_CONTACT "${offsetdb_maintainer}")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${offsetdb_maintainer}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Directories as Debian's policy has them, whatever the umask of whoever builds the package.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(CPack)
