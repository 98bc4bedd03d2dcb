# The page: one module holding the five programs (each main renamed, so
# that exec in place starts the next in the same page), the web host, and
# the page itself, all written into KX_WEB_SITE.
set(KX_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the page is written")
set(web_dir ${CMAKE_SOURCE_DIR}/src/host/page)

# The page's room of the host, in place of the window's.
kx_library(kx_host_page DIRS host/page EXCLUDE main.cpp page_states.cpp DEPS kx_host_run kx_host_picture kx_pc)
add_dependencies(kx_host_page kx_floors_checked)

set(program_sources)
foreach(program kxstart kxegahi kxegalo kxherc kxcolor)
  set(source ${CMAKE_SOURCE_DIR}/src/programs/${program}.cpp)
  set_source_files_properties(${source} PROPERTIES COMPILE_DEFINITIONS main=${program}_main)
  list(APPEND program_sources ${source})
endforeach()

add_executable(kestrax_web ${web_dir}/main.cpp ${web_dir}/page_states.cpp ${program_sources})
target_link_libraries(kestrax_web PRIVATE kx_launcher kx_menus kx_host_page)
set(font /usr/share/consolefonts/default8x16.psf.gz)
# Any change to the page's files makes a new version (see below).
set(site_sources ${web_dir}/index.html ${web_dir}/sound_worklet.js
                 ${web_dir}/manifest.webmanifest ${web_dir}/sw.js.in)
# The page's code, one subject a file, around emscripten's runtime.
set(page_js page page_keys page_picture page_sound page_storage page_app page_files touch gamepad
            settings_panel page_snapshots page_restart page_states page_hall page_speech
            page_live page_overlay page_achievements page_splits)
set(page_scripts)
set(page_files)
foreach(name ${page_js})
  list(APPEND page_scripts "SHELL:--pre-js ${web_dir}/${name}.js")
  list(APPEND page_files ${web_dir}/${name}.js)
endforeach()
target_link_options(kestrax_web PRIVATE
  -sASYNCIFY -sASYNCIFY_IMPORTS=[kx_wait,kx_snapshot] -sASYNCIFY_STACK_SIZE=131072
  -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=[callMain,FS,ENV,ccall] -lidbfs.js
  ${page_scripts} --embed-file ${font}@${font})
set_target_properties(kestrax_web PROPERTIES OUTPUT_NAME kestrax SUFFIX ".js"
                                             RUNTIME_OUTPUT_DIRECTORY ${KX_WEB_SITE}
                                             LINK_DEPENDS "${page_files};${site_sources}")
# Copied again whenever it changes (CMake reconfigures).
foreach(file index.html sound_worklet.js manifest.webmanifest)
  configure_file(${web_dir}/${file} ${KX_WEB_SITE}/${file} COPYONLY)
endforeach()

# The installed page's icons: the desktop's icon tool, built for node,
# draws them at the sizes the manifest names.
add_executable(kx_icon_node ${CMAKE_SOURCE_DIR}/src/tools/kx_icon.cpp)
target_link_libraries(kx_icon_node PRIVATE kx_menus kx_host_picture)
# Compiled at once, not fetched: node's fetch takes no file paths.
target_link_options(kx_icon_node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
                    -sWASM_ASYNC_COMPILATION=0 -sALLOW_MEMORY_GROWTH)
set(icons)
foreach(size 192 512)
  add_custom_command(OUTPUT ${KX_WEB_SITE}/icon-${size}.png
                     COMMAND node $<TARGET_FILE:kx_icon_node> ${size} ${KX_WEB_SITE}/icon-${size}.png
                     DEPENDS kx_icon_node VERBATIM)
  list(APPEND icons ${KX_WEB_SITE}/icon-${size}.png)
endforeach()
add_custom_target(kx_web_icons DEPENDS ${icons})
add_dependencies(kestrax_web kx_web_icons)

# The service worker names every file of the page and the version they make.
set(site_files index.html kestrax.js kestrax.wasm sound_worklet.js manifest.webmanifest
               icon-192.png icon-512.png)
add_custom_command(TARGET kestrax_web POST_BUILD
                   COMMAND ${CMAKE_COMMAND} -DSITE=${KX_WEB_SITE} -DTEMPLATE=${web_dir}/sw.js.in
                           "-DFILES=${site_files}" -P ${web_dir}/site_version.cmake
                   VERBATIM)
