# The page: one module holding the five programs (each main renamed, so
# that exec in place starts the next in the same page), the web host, and
# the page itself, all written into KX_WEB_SITE.
set(KX_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the page is written")
set(web_dir ${CMAKE_SOURCE_DIR}/src/host/web)

file(GLOB web_host_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/host/*.cpp
     ${web_dir}/*.cpp)
# The window, libpng's writer and the native start-up have web counterparts.
list(FILTER web_host_sources EXCLUDE REGEX "/(window_host|sdl_keys|png|run|main|gamepad|sound_device|screenshot)\\.cpp$")
add_library(kx_host STATIC ${web_host_sources})
target_include_directories(kx_host PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kx_host PUBLIC kx_pc kx_build_identity ZLIB::ZLIB)

set(program_sources)
foreach(program kxstart kxegahi kxegalo kxherc kxcolor)
  set(source ${CMAKE_SOURCE_DIR}/src/programs/${program}.cpp)
  set_source_files_properties(${source} PROPERTIES COMPILE_DEFINITIONS main=${program}_main)
  list(APPEND program_sources ${source})
endforeach()

add_executable(kestrax_web ${web_dir}/main.cpp ${program_sources})
target_link_libraries(kestrax_web PRIVATE kx_launcher kx_menus kx_host)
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
