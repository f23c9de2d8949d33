# Cross-builds the 64-bit Windows module on Debian with MinGW-w64 (posix
# threads, for std::thread and std::mutex). Used by scripts/build-windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the MinGW sysroot and from the static
# libraries this build cross-compiled (OSTREL_WINDOWS_DEPS); programs such as
# JUCE's prebuilt juceaide are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${OSTREL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's JUCE is a package of the build machine, outside the sysroot:
# find_package has to be told where its config is.
if(NOT DEFINED JUCE_DIR)
    file(GLOB juce_configs /usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake)
    if(juce_configs)
        list(GET juce_configs 0 juce_config)
        get_filename_component(juce_config_dir "${juce_config}" DIRECTORY)
        set(JUCE_DIR "${juce_config_dir}" CACHE PATH "Folder of Debian's JUCEConfig.cmake")
    endif()
endif()

# Toolchain files are read again by try_compile; pass the deps folder on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OSTREL_WINDOWS_DEPS)
