# Highway (portable vector operations with run-time choice of instruction
# set), linked statically: its few run-time sources are compiled here from
# Debian's source package, which scripts/setup fetches, so no bundle needs a
# Highway library on the user's system. Its headers come from the same
# source, so every build (Linux, arm64, Windows) uses one version.
set(OSTREL_HIGHWAY_SOURCE "" CACHE PATH "Unpacked source of Debian's highway package")
if(NOT OSTREL_HIGHWAY_SOURCE)
    set(_ostrel_sources "${PROJECT_SOURCE_DIR}/build-sources")
    if(DEFINED ENV{OSTREL_SOURCES_DIR})
        set(_ostrel_sources "$ENV{OSTREL_SOURCES_DIR}")
    endif()
    file(GLOB _ostrel_highway_dirs LIST_DIRECTORIES true "${_ostrel_sources}/highway-*")
    if(_ostrel_highway_dirs)
        list(SORT _ostrel_highway_dirs)
        list(GET _ostrel_highway_dirs -1 OSTREL_HIGHWAY_SOURCE)
    endif()
endif()
if(NOT EXISTS "${OSTREL_HIGHWAY_SOURCE}/hwy/targets.cc")
    message(FATAL_ERROR "No Highway source in '${OSTREL_HIGHWAY_SOURCE}': run scripts/setup")
endif()

add_library(ostrel_highway STATIC
    "${OSTREL_HIGHWAY_SOURCE}/hwy/targets.cc"
    "${OSTREL_HIGHWAY_SOURCE}/hwy/per_target.cc")
target_include_directories(ostrel_highway SYSTEM PUBLIC "${OSTREL_HIGHWAY_SOURCE}")
set_target_properties(ostrel_highway PROPERTIES POSITION_INDEPENDENT_CODE ON)
ostrel_hide_symbols(ostrel_highway)

# Which instruction sets the kernels are compiled for is the engine's
# choice (source/dsp/engine/EngineKernels.cpp). The SSE4 set asks only for
# SSE4.1 and 4.2, not for the AES and carry-less multiply instructions the
# library would otherwise add to it and the engine never uses, so that
# processors without them get it too.
target_compile_definitions(ostrel_highway PUBLIC HWY_STATIC_DEFINE HWY_DISABLE_PCLMUL_AES)

if(WIN32)
    # GCC keeps Windows' stack at 16-byte alignment, yet spills 32- and
    # 64-byte vectors with aligned moves; the assembler turns those into
    # unaligned ones, which cost nothing on aligned addresses.
    target_compile_options(ostrel_highway PUBLIC -Wa,-muse-unaligned-vector-move)
endif()
