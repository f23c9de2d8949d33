# Cross-builds for 64-bit ARM Linux on Debian (amd64) with its cross compiler
# and the arm64 libraries installed beside the build machine's own
# (multiarch). Programs the build runs for the target, such as JUCE's LV2
# manifest helper and test discovery, run under qemu's user-mode emulation.
# Used by scripts/build-arm64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)
set(CMAKE_AR ${triple}-gcc-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-gcc-ranlib CACHE FILEPATH "")

# With the arm64 loader installed (libc6:arm64) qemu finds the target's
# libraries in /usr/lib/aarch64-linux-gnu by itself, so no -L is needed.
find_program(OSTREL_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${OSTREL_QEMU_AARCH64}")

# Multiarch has no sysroot: headers are shared in /usr/include and the
# compiler and CMake find the target's libraries in /usr/lib/aarch64-linux-gnu
# by the library architecture. pkg-config must read only the arm64 .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${triple}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Debian's JUCE is a package of the build machine: its CMake files and its
# juceaide (a program run during the build, so the build machine's own) are
# in the build machine's library folder, which find_package does not search
# for an arm64 build.
if(NOT DEFINED JUCE_DIR)
    file(GLOB juce_configs /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake/JUCE-*/JUCEConfig.cmake)
    if(juce_configs)
        list(GET juce_configs 0 juce_config)
        get_filename_component(juce_config_dir "${juce_config}" DIRECTORY)
        set(JUCE_DIR "${juce_config_dir}" CACHE PATH "Folder of Debian's JUCEConfig.cmake")
    endif()
endif()
