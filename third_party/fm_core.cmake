# The FM card's synthesizer: the Nuked OPL3 core and adplug's wrapper of it,
# compiled from Debian's adplug source package, which scripts/fetch-sources
# unpacks into KX_SOURCES. One change of ours is applied,
# nukedopl-quiet-slots.patch: slots that are silent and static take a short
# path, a second register bank that cannot change (an OPL2's) is left alone
# for a whole stream, channels whose two slots are silent and static are
# stepped a block of frames at a time (up to the next write or vibrato
# step), and so are percussion mode's drums while all six of their slots
# are; a frame whose channels were all stepped ahead is only their mix;
# and the resampler divides only between rates: the same samples.
#
#   kx_fm_core       the patched core, for the programs and the page
#   kx_fm_reference  the core as shipped, with its functions renamed
#                    reference_OPL3_* (nukedopl_reference.h), for the test
#                    and the benchmark that compare the two
set(adplug_dir ${KX_SOURCES}/adplug/src)
if(NOT EXISTS ${adplug_dir}/nukedopl.c)
  message(FATAL_ERROR "${adplug_dir}/nukedopl.c is missing: run scripts/fetch-sources")
endif()

set(fm_dir ${CMAKE_BINARY_DIR}/fm_core)
set(fm_patch ${CMAKE_CURRENT_LIST_DIR}/nukedopl-quiet-slots.patch)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${fm_patch} ${adplug_dir}/nukedopl.c)
file(MAKE_DIRECTORY ${fm_dir})
execute_process(
  COMMAND patch --quiet --force -o ${fm_dir}/nukedopl.c ${adplug_dir}/nukedopl.c ${fm_patch}
  RESULT_VARIABLE fm_patch_result)
if(NOT fm_patch_result EQUAL 0)
  message(FATAL_ERROR "${fm_patch} does not apply to ${adplug_dir}/nukedopl.c")
endif()
file(COPY ${adplug_dir}/nemuopl.h ${adplug_dir}/opl.h ${adplug_dir}/nukedopl.h
     DESTINATION ${fm_dir}/include/adplug)

add_library(kx_fm_core STATIC ${adplug_dir}/nemuopl.cpp ${fm_dir}/nukedopl.c)
target_include_directories(kx_fm_core SYSTEM PUBLIC ${fm_dir}/include PRIVATE ${adplug_dir})
target_compile_options(kx_fm_core PRIVATE -w)

if(NOT EMSCRIPTEN AND (KX_TESTS OR KX_BENCH))
  add_library(kx_fm_reference STATIC ${adplug_dir}/nukedopl.c)
  foreach(name OPL3_Generate OPL3_GenerateResampled OPL3_GenerateStream OPL3_Reset OPL3_WriteReg
               OPL3_WriteRegBuffered envelope_gen)
    target_compile_definitions(kx_fm_reference PRIVATE ${name}=reference_${name})
  endforeach()
  target_include_directories(kx_fm_reference SYSTEM PUBLIC ${fm_dir}/include
                             ${CMAKE_CURRENT_LIST_DIR} PRIVATE ${adplug_dir})
  target_compile_options(kx_fm_reference PRIVATE -w)
endif()
