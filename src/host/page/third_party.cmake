# What the native build takes from Debian's zlib (the font file is gzip'd),
# compiled for the browser from its source package, which
# scripts/fetch-sources --web unpacks into KX_SOURCES.
if(NOT EXISTS ${KX_SOURCES}/zlib/zlib.h)
  message(FATAL_ERROR "${KX_SOURCES}/zlib is missing: run scripts/fetch-sources --web")
endif()

# A program ends by throwing through the game's code (exit, power off).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

set(zlib_dir ${KX_SOURCES}/zlib)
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
