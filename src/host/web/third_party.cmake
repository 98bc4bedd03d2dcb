# What the native build takes from Debian's libraries, compiled for the
# browser from their source packages, which scripts/web unpacks into
# KX_WEB_SOURCES: the Nuked OPL3 core with its adplug wrapper (all the FM
# card uses of libadplug) and zlib (the font file is gzip'd).
set(KX_WEB_SOURCES "" CACHE PATH "Unpacked Debian sources of adplug and zlib")
if(NOT EXISTS ${KX_WEB_SOURCES}/adplug/src/nukedopl.c OR NOT EXISTS ${KX_WEB_SOURCES}/zlib/zlib.h)
  message(FATAL_ERROR "KX_WEB_SOURCES must hold the unpacked adplug and zlib sources (scripts/web)")
endif()

# A program ends by throwing through the game's code (exit, power off).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

set(adplug_dir ${KX_WEB_SOURCES}/adplug/src)
set(adplug_include ${CMAKE_BINARY_DIR}/include)
file(COPY ${adplug_dir}/nemuopl.h ${adplug_dir}/opl.h DESTINATION ${adplug_include}/adplug)
add_library(kx_adplug STATIC ${adplug_dir}/nemuopl.cpp ${adplug_dir}/nukedopl.c)
target_include_directories(kx_adplug SYSTEM PUBLIC ${adplug_include} PRIVATE ${adplug_dir})
target_compile_options(kx_adplug PRIVATE -w)
add_library(PkgConfig::ADPLUG ALIAS kx_adplug)

set(zlib_dir ${KX_WEB_SOURCES}/zlib)
set(zlib_sources)
foreach(name adler32 compress crc32 deflate gzclose gzlib gzread gzwrite inflate infback inftrees
             inffast trees uncompr zutil)
  list(APPEND zlib_sources ${zlib_dir}/${name}.c)
endforeach()
add_library(kx_zlib STATIC ${zlib_sources})
target_include_directories(kx_zlib SYSTEM PUBLIC ${zlib_dir})
target_compile_definitions(kx_zlib PRIVATE HAVE_UNISTD_H HAVE_STDARG_H)
target_compile_options(kx_zlib PRIVATE -w)
add_library(ZLIB::ZLIB ALIAS kx_zlib)
