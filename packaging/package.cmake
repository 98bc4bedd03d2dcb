# The kestrax command, its manual pages, the desktop's files, and the Debian
# package that installs them with the programs (scripts/package, CPack).
#
#   build/kestrax            the command, starting the programs of build/dos
#   build/packaging/         what the package holds beside the programs
set(pkg_dir ${CMAKE_BINARY_DIR}/packaging)
set(pkg_src ${CMAKE_SOURCE_DIR}/packaging)
set(KX_APP_ID io.github.kestrax.Kestrax)
set(KX_INSTALLED_PROGRAMS lib/games/kestrax) # under the prefix
set(KX_PACKAGE_WEB "" CACHE PATH
    "A built web page (build-web/) the package holds, or empty (scripts/package chooses)")

# The command, for the build tree and as installed; the build's identity is
# read from the source the build writes for the programs.
set(command_outputs)
foreach(variant build installed)
  if(variant STREQUAL build)
    set(out ${CMAKE_BINARY_DIR}/kestrax)
    set(programs ${KX_DOS_DIR})
  else()
    set(out ${pkg_dir}/kestrax)
    set(programs ${CMAKE_INSTALL_PREFIX}/${KX_INSTALLED_PROGRAMS})
  endif()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${pkg_src}/kestrax.in -DOUT=${out}
            -DIDENTITY=${CMAKE_BINARY_DIR}/build_identity.cpp -DVERSION=${PROJECT_VERSION}
            -DPROGRAMS=${programs} -P ${pkg_src}/command.cmake
    DEPENDS ${pkg_src}/kestrax.in ${pkg_src}/command.cmake ${CMAKE_BINARY_DIR}/build_identity.cpp
    VERBATIM)
  list(APPEND command_outputs ${out})
endforeach()
add_custom_target(kx_command ALL DEPENDS ${command_outputs})
add_dependencies(kx_command kx_build_identity)

# The manual pages: hand-written text around the lists of options and
# settings that kx_manual writes from the options table; gzipped as
# installed.
set(man_outputs)
foreach(page kestrax.6 kestrax.conf.5)
  configure_file(${pkg_src}/man/${page}.in ${pkg_dir}/man/${page}.in @ONLY)
  add_custom_command(
    OUTPUT ${pkg_dir}/man/${page} ${pkg_dir}/man/${page}.gz
    COMMAND kx_manual page ${pkg_dir}/man/${page}.in ${pkg_dir}/man/${page}
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${pkg_dir}/man/${page} ${pkg_dir}/man/${page}.gz
    DEPENDS kx_manual ${pkg_dir}/man/${page}.in VERBATIM)
  list(APPEND man_outputs ${pkg_dir}/man/${page}.gz)
endforeach()

# The desktop's icons, drawn by kx_icon; the changelog, gzipped.
set(icon_sizes 32 48 64 128 256)
set(icon_outputs)
foreach(size ${icon_sizes})
  set(icon ${pkg_dir}/icons/${size}x${size}/${KX_APP_ID}.png)
  add_custom_command(OUTPUT ${icon}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg_dir}/icons/${size}x${size}
                     COMMAND kx_icon ${size} ${icon} DEPENDS kx_icon VERBATIM)
  list(APPEND icon_outputs ${icon})
endforeach()
configure_file(${pkg_src}/changelog ${pkg_dir}/changelog @ONLY)
configure_file(${pkg_src}/${KX_APP_ID}.metainfo.xml ${pkg_dir}/${KX_APP_ID}.metainfo.xml @ONLY)
add_custom_command(OUTPUT ${pkg_dir}/changelog.gz
                   COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${pkg_dir}/changelog
                           ${pkg_dir}/changelog.gz
                   DEPENDS ${pkg_dir}/changelog VERBATIM)
# Everything the package holds; scripts/package builds this, not the tests.
add_custom_target(kx_package_files DEPENDS ${man_outputs} ${icon_outputs} ${pkg_dir}/changelog.gz)
add_dependencies(kx_package_files kx_command kxstart kxegahi kxegalo kxherc kxcolor)

# The docs/options.md the options table makes: scripts/gen-options-doc
# writes it, this test says when it is out of date.
if(KX_TESTS)
  add_test(NAME options_doc COMMAND kx_manual check ${CMAKE_SOURCE_DIR}/docs/options.md)
  # The command of the build tree, run as a player.
  add_test(NAME kestrax_command COMMAND ${CMAKE_SOURCE_DIR}/tests/package/command_test
                                        ${CMAKE_BINARY_DIR}/kestrax)
endif()

# What goes where. Installing builds nothing: scripts/package has built
# kx_package_files.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
install(PROGRAMS ${pkg_dir}/kestrax DESTINATION games)
install(TARGETS kxstart kxegahi kxegalo kxherc kxcolor kx_window kx_video_writer
        DESTINATION ${KX_INSTALLED_PROGRAMS})
install(FILES ${pkg_dir}/man/kestrax.6.gz DESTINATION share/man/man6)
install(FILES ${pkg_dir}/man/kestrax.conf.5.gz DESTINATION share/man/man5)
install(FILES ${pkg_src}/${KX_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${pkg_dir}/${KX_APP_ID}.metainfo.xml DESTINATION share/metainfo)
foreach(size ${icon_sizes})
  install(FILES ${pkg_dir}/icons/${size}x${size}/${KX_APP_ID}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${pkg_src}/copyright ${pkg_dir}/changelog.gz DESTINATION share/doc/kestrax)
if(KX_PACKAGE_WEB)
  # The files of the page the service worker names, and itself.
  foreach(file index.html kestrax.js kestrax.wasm sound_worklet.js manifest.webmanifest
               icon-192.png icon-512.png sw.js)
    install(FILES ${KX_PACKAGE_WEB}/${file} DESTINATION share/kestrax/web)
  endforeach()
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrax)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# scripts/package configures the prefix /usr.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-scrolling arcade jet shooter for a virtual DOS PC")
# The extended description, under the summary.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Fly a jet over a hilly landscape in a world that wraps around, shoot
down bombers, oil tankers, the head of doom and enemy jets, rescue a
hostage, and land on the runway of your home base after every mission.
.
Kestrax is an arcade game for the IBM PC under MS-DOS, rebuilt to run on
a small virtual PC of its own, in a window: EGA, Hercules or CGA, with
AdLib FM sound, states, rewind, recordings and videos.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Kestrax developers <maintainers@users.noreply.c-seed-821bf336.example>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The text screen's font is read at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "console-data")
include(CPack)
