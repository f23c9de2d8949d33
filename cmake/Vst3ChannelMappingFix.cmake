# JUCE 7.0.5's VST3 wrapper copies a channel map that owns a std::vector on
# every process call (`const auto mapping = map[busIndex];`), so the module
# allocates and frees on the audio thread each block. Later JUCE releases take
# a reference there. We generate a copy of the installed header with that one
# line fixed, in a folder that only the VST3 wrapper target searches first;
# the installed framework is left untouched.
function(ostrel_fix_vst3_channel_mapping wrapper_target)
    set(header_relative "juce_audio_processors/format_types/juce_VST3Common.h")
    set(installed "${JUCE_MODULES_DIR}/${header_relative}")
    set(faulty_line "const auto mapping = map[busIndex];")
    set(fixed_line "const auto& mapping = map[busIndex];")

    if(NOT EXISTS "${installed}")
        message(FATAL_ERROR "VST3 channel-mapping fix: ${installed} not found")
    endif()

    file(READ "${installed}" contents)
    string(FIND "${contents}" "${faulty_line}" faulty_at)
    string(FIND "${contents}" "${fixed_line}" fixed_at)

    if(faulty_at EQUAL -1)
        if(fixed_at EQUAL -1)
            message(FATAL_ERROR "VST3 channel-mapping fix: ${installed} has neither "
                "'${faulty_line}' nor '${fixed_line}'; check the wrapper's setUpInputChannels by hand")
        endif()
        message(STATUS "VST3 channel-mapping fix: the installed JUCE already takes a reference")
        return()
    endif()

    string(REPLACE "${faulty_line}" "${fixed_line}" contents "${contents}")
    set(shadow_root "${CMAKE_BINARY_DIR}/vst3-wrapper-fix")
    # Written through a copy so an unchanged header keeps its time stamp.
    file(WRITE "${shadow_root}/staging/juce_VST3Common.h" "${contents}")
    configure_file("${shadow_root}/staging/juce_VST3Common.h" "${shadow_root}/${header_relative}" COPYONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${installed}")

    target_include_directories(${wrapper_target} BEFORE PRIVATE "${shadow_root}")
    message(STATUS "VST3 channel-mapping fix: ${wrapper_target} uses ${shadow_root}/${header_relative}")
endfunction()
