# What the Windows build needs beyond JUCE's own CMake support: the image
# libraries Debian's JUCE does not bundle, and the module's version resource.

# The MinGW cross build uses Debian's JUCE, which bundles no image libraries,
# and links statically so the module needs no MinGW runtime DLLs. A native
# build with a JUCE that bundles them needs neither.
if(MINGW)
    find_package(ZLIB REQUIRED)
    find_path(OSTREL_PNG_INCLUDE_DIR png.h REQUIRED)
    find_library(OSTREL_PNG_LIBRARY NAMES libpng16.a png16 REQUIRED)
    find_path(OSTREL_JPEG_INCLUDE_DIR jpegint.h REQUIRED)
    find_library(OSTREL_JPEG_LIBRARY NAMES libjpeg.a jpeg REQUIRED)

    # Stripped: debug symbols would make the shipped module several times larger.
    add_link_options(-static -static-libgcc -static-libstdc++ -s)
endif()

# For a target that compiles JUCE's graphics module.
function(ostrel_use_windows_image_libraries target)
    if(NOT MINGW)
        return()
    endif()
    # The shim folder comes first: it wraps <jpeglib.h> for JUCE's loader.
    target_include_directories(${target} BEFORE PRIVATE
        "${PROJECT_SOURCE_DIR}/cmake/windows/jpeg"
        "${OSTREL_JPEG_INCLUDE_DIR}"
        "${OSTREL_PNG_INCLUDE_DIR}")
    target_link_libraries(${target} PRIVATE "${OSTREL_PNG_LIBRARY}" "${OSTREL_JPEG_LIBRARY}" ZLIB::ZLIB)
endfunction()

# JUCE 7.0.5 generates a resource file for applications only, and one without
# numeric versions; the module gets its own from the plug-in's identity.
function(ostrel_add_version_resource module_target plugin_target)
    get_target_property(OSTREL_RC_COMPANY ${plugin_target} JUCE_COMPANY_NAME)
    get_target_property(OSTREL_RC_PRODUCT ${plugin_target} JUCE_PRODUCT_NAME)
    set(OSTREL_RC_VERSION "${PROJECT_VERSION}")
    set(OSTREL_RC_NUMERIC_VERSION
        "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
    set(rc_file "${CMAKE_CURRENT_BINARY_DIR}/${module_target}_version.rc")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/windows/VersionInfo.rc.in" "${rc_file}" @ONLY)
    target_sources(${module_target} PRIVATE "${rc_file}")
endfunction()
