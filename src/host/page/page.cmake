# The page: one module holding the five programs (each main renamed, so
# that exec in place starts the next in the same page), the web host, and
# the page itself, all written into KX_WEB_SITE.
set(KX_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the page is written")
set(web_dir ${CMAKE_SOURCE_DIR}/src/host/page)

# The page's room of the host, in place of the window's.
kx_library(kx_host_page DIRS host/page EXCLUDE main.cpp DEPS kx_host_run kx_host_picture kx_pc)
add_dependencies(kx_host_page kx_floors_checked)

set(program_sources)
foreach(program kxstart kxegahi kxegalo kxherc kxcolor)
  set(source ${CMAKE_SOURCE_DIR}/src/programs/${program}.cpp)
  set_source_files_properties(${source} PROPERTIES COMPILE_DEFINITIONS main=${program}_main)
  list(APPEND program_sources ${source})
endforeach()

add_executable(kestrax_web ${web_dir}/main.cpp ${program_sources})
target_link_libraries(kestrax_web PRIVATE kx_launcher kx_menus kx_host_page)
set(font /usr/share/consolefonts/default8x16.psf.gz)
target_link_options(kestrax_web PRIVATE
  -sASYNCIFY -sASYNCIFY_IMPORTS=[kx_wait] -sASYNCIFY_STACK_SIZE=131072
  -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=[callMain,FS] -lidbfs.js
  --pre-js ${web_dir}/page.js --embed-file ${font}@${font})
set_target_properties(kestrax_web PROPERTIES OUTPUT_NAME kestrax SUFFIX ".js"
                                             RUNTIME_OUTPUT_DIRECTORY ${KX_WEB_SITE}
                                             LINK_DEPENDS ${web_dir}/page.js)
# Copied again whenever it changes (CMake reconfigures).
configure_file(${web_dir}/index.html ${KX_WEB_SITE}/index.html COPYONLY)
