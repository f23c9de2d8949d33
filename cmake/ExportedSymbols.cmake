# What each Linux module exports: its format's entry points and nothing else.
# Without this the modules exported the statically compiled Highway runtime,
# the embedded resources and weak instances of standard templates; a host
# holding two plug-ins that export the same names can bind one plug-in's
# calls to the other's code. An anonymous version script hides everything
# else, including what libstdc++'s visibility pragmas keep visible despite
# -fvisibility=hidden; a named version node would add a symbol of its own.
# The lists are read by the tests of the built modules as well.
set(OSTREL_VST3_ENTRY_POINTS GetPluginFactory ModuleEntry ModuleExit)
set(OSTREL_LV2_ENTRY_POINTS lv2_descriptor lv2ui_descriptor)
set(OSTREL_CLAP_ENTRY_POINTS clap_entry)

# Links `target` (a module) with a version script exporting exactly the
# given names. A Windows DLL exports what its code marks for export, which
# in the framework's wrappers is exactly the entry points.
function(ostrel_export_only target)
    if(WIN32)
        return()
    endif()
    list(JOIN ARGN "; " names)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports")
    file(CONFIGURE OUTPUT "${script}" CONTENT "{\n  global: ${names};\n  local: *;\n};\n")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()

# Code the project compiles into its modules from elsewhere (Highway, the
# embedded resources) keeps its names to itself even where no version script
# applies, such as in the static plug-in code the tests link.
function(ostrel_hide_symbols target)
    set_target_properties(${target} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()
