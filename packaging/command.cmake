# Writes OUT, the kestrax command, from TEMPLATE: the version, the build's
# identity (read from IDENTITY, the generated source that holds it) and
# PROGRAMS, the folder of the five programs.
file(READ ${IDENTITY} identity_source)
string(REGEX MATCH "kestrax-[0-9a-f]+" KX_BUILD_IDENTITY "${identity_source}")
if(NOT KX_BUILD_IDENTITY)
  message(FATAL_ERROR "${IDENTITY} names no build")
endif()
set(PROJECT_VERSION ${VERSION})
set(KX_COMMAND_PROGRAMS ${PROGRAMS})
configure_file(${TEMPLATE} ${OUT} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
