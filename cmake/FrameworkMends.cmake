# Faults of the installed JUCE 7.0.5 that reach our users, mended in copies
# made at configure time. The installed framework is never touched and no
# framework code is committed: each mend names the exact text it replaces,
# configure stops when that text is missing (a different JUCE must be looked
# at by hand), and says so when the installed file already has the mend.

set(OSTREL_MENDS_ROOT "${CMAKE_BINARY_DIR}/framework-mends")

# Applies one replacement to `contents_var`. `mended_var` is set when the
# replacement was made; an installed file that already holds the mended text
# is reported and left alone.
function(_ostrel_apply_mend contents_var mended_var file what faulty fixed)
    string(FIND "${${contents_var}}" "${faulty}" faulty_at)

    if(faulty_at EQUAL -1)
        string(FIND "${${contents_var}}" "${fixed}" fixed_at)
        if(fixed_at EQUAL -1)
            message(FATAL_ERROR "Framework mend '${what}': ${file} holds neither the faulty nor the mended text; "
                "this JUCE differs from 7.0.5 there, check that code by hand")
        endif()
        message(STATUS "Framework mend '${what}': the installed ${file} already checks")
        set(${mended_var} FALSE PARENT_SCOPE)
        return()
    endif()

    string(REPLACE "${faulty}" "${fixed}" replaced "${${contents_var}}")
    set(${contents_var} "${replaced}" PARENT_SCOPE)
    set(${mended_var} TRUE PARENT_SCOPE)
    message(STATUS "Framework mend '${what}': applied to a copy of ${file}")
endfunction()

# Written through a staging copy so an unchanged file keeps its time stamp
# and nothing is recompiled at the next configure.
function(_ostrel_write_mended_copy relative contents)
    file(WRITE "${OSTREL_MENDS_ROOT}/staging/${relative}" "${contents}")
    configure_file("${OSTREL_MENDS_ROOT}/staging/${relative}" "${OSTREL_MENDS_ROOT}/modules/${relative}" COPYONLY)
endfunction()

# JUCE 7.0.5's VST3 wrapper copies a channel map that owns a std::vector on
# every process call (`const auto mapping = map[busIndex];`), so the module
# allocates and frees on the audio thread each block. Later JUCE releases take
# a reference there. The mended header lies in a folder that only the given
# target searches first.
function(ostrel_mend_vst3_channel_mapping wrapper_target)
    set(relative "juce_audio_processors/format_types/juce_VST3Common.h")
    set(installed "${JUCE_MODULES_DIR}/${relative}")
    file(READ "${installed}" contents)
    _ostrel_apply_mend(contents mended "${relative}" "VST3 channel map taken by reference"
        "const auto mapping = map[busIndex];"
        "const auto& mapping = map[busIndex];")

    if(mended)
        _ostrel_write_mended_copy("${relative}" "${contents}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${installed}")
        target_include_directories(${wrapper_target} BEFORE PRIVATE "${OSTREL_MENDS_ROOT}/modules")
    endif()
endfunction()

# A plug-in wrapper (juce_audio_plugin_client_<FORMAT>.cpp including
# <FORMAT>/<wrapper file>) compiled from a mended copy. The wrapper includes
# its own file by a quoted relative path, which no include folder can shadow,
# so the target compiles a copy of the format's source beside the mended
# wrapper instead of the installed one. Each further argument names a mend:
# the variables <name>_WHAT, <name>_FAULTY and <name>_MENDED hold its title
# and texts (code holds semicolons, which a CMake list would split).
function(ostrel_mend_plugin_wrapper wrapper_target format wrapper_file)
    set(client "juce_audio_plugin_client")
    set(source_relative "${client}/juce_audio_plugin_client_${format}.cpp")
    set(wrapper_relative "${client}/${format}/${wrapper_file}")
    set(installed_wrapper "${JUCE_MODULES_DIR}/${wrapper_relative}")
    file(READ "${installed_wrapper}" contents)

    set(any_mended FALSE)
    foreach(mend IN LISTS ARGN)
        _ostrel_apply_mend(contents mended "${wrapper_relative}" "${${mend}_WHAT}" "${${mend}_FAULTY}" "${${mend}_MENDED}")
        if(mended)
            set(any_mended TRUE)
        endif()
    endforeach()

    if(NOT any_mended)
        return()
    endif()

    _ostrel_write_mended_copy("${wrapper_relative}" "${contents}")
    file(READ "${JUCE_MODULES_DIR}/${source_relative}" format_source)
    _ostrel_write_mended_copy("${source_relative}" "${format_source}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${installed_wrapper}")

    # The installed source arrives through the framework's wrapper library;
    # in this target's folder it is only a header, the copy is compiled.
    set_source_files_properties("${JUCE_MODULES_DIR}/${source_relative}"
        TARGET_DIRECTORY ${wrapper_target} PROPERTIES HEADER_FILE_ONLY TRUE)
    target_sources(${wrapper_target} PRIVATE "${OSTREL_MENDS_ROOT}/modules/${source_relative}")
    # The wrapper's own quoted includes ("../utility/...") resolve from the
    # installed wrapper folder.
    target_include_directories(${wrapper_target} PRIVATE "${JUCE_MODULES_DIR}/${client}/${format}")
endfunction()

# The wrapper's component state ends with a trailer: private data, its 64-bit
# size and the text "JUCEPrivateData". The size was trusted, so a damaged
# project file made the wrapper read far outside the block before any of our
# code ran. A trailer must now fit inside the block; else the block is taken
# as having none and goes whole to the processor, which refuses it.
set(OSTREL_VST3_TRAILER_WHAT "VST3 state trailer size checked")
set(OSTREL_VST3_TRAILER_FAULTY "            if (magic == kJucePrivateDataIdentifier)")
set(OSTREL_VST3_TRAILER_MENDED [=[
            // Mended: the trailer's size must fit inside the block, else there is no trailer.
            const auto trailerFits = [&]
            {
                const auto fixedPart = (uint64) (jucePrivDataIdentifierSize + 2 * sizeof (uint64));
                uint64 declared;
                std::memcpy (&declared, buffer + ((size_t) size - jucePrivDataIdentifierSize - sizeof (uint64)), sizeof (uint64));
                declared = ByteOrder::swapIfBigEndian (declared);
                return size >= fixedPart && declared <= size - fixedPart;
            };

            if (magic == kJucePrivateDataIdentifier && trailerFits())]=])

# The trailer's private data is the wrapper's own tree holding the bypass
# state. The framework's reader trusts the counts in it, to allocate and to
# recurse, so damaged private data could make it allocate without bound. It
# is read only in the one form the wrapper writes; anything else is ignored
# (the bypass state is not restored, the plug-in's block still is).
set(OSTREL_VST3_PRIVATE_DATA_WHAT "VST3 private state read only in its written form")
set(OSTREL_VST3_PRIVATE_DATA_FAULTY
    "                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));")
set(OSTREL_VST3_PRIVATE_DATA_MENDED [=[
                // Mended: only the form the wrapper writes is read: the tree "JUCEPrivateData"
                // with the one property "Bypass", a bool (the framework's value markers 2 and 3).
                const auto isWrittenForm = [&]
                {
                    MemoryInputStream in (data, static_cast<size_t> (sizeInBytes), false);
                    const auto type = in.readString();
                    const auto numProperties = in.readCompressedInt();
                    const auto name = in.readString();
                    const auto valueSize = in.readCompressedInt();
                    const auto marker = in.readByte();
                    return type == kJucePrivateDataIdentifier && numProperties == 1 && name == "Bypass"
                           && valueSize == 1 && (marker == 2 || marker == 3) && in.readCompressedInt() == 0
                           && in.isExhausted();
                };

                if (! isWrittenForm())
                    return;

                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));]=])

# A host may hand the controller any double. It kept a NaN as the value it
# reports back, and a switch at whatever fraction was sent, though the
# parameter itself holds neither.
set(OSTREL_VST3_CONTROLLER_VALUE_WHAT "VST3 controller keeps only values a parameter can hold")
set(OSTREL_VST3_CONTROLLER_VALUE_FAULTY "            v = jlimit (0.0, 1.0, v);")
set(OSTREL_VST3_CONTROLLER_VALUE_MENDED [=[
            // Mended: a non-finite value is no value; a switch holds 0 or 1.
            if (! std::isfinite (v))
                return false;

            v = jlimit (0.0, 1.0, v);

            if (param.isBoolean())
                v = v >= 0.5 ? 1.0 : 0.0;]=])

# When the host changes the content scale, the wrapper gives the editor back
# the size its scaled bounds had, converted to the smallest whole-pixel
# rectangle holding them. Through a fractional scale that grows the editor a
# pixel or two at every change (570 high became 571 at 1.5 and 572 at 2.0),
# and the fixed-size window then lays itself out for the wrong height. The
# editor keeps the size it has: the wrapper sets it from its own bounds
# whenever those change, so it is what the scaled bounds were made from.
set(OSTREL_VST3_SCALE_SIZE_WHAT "VST3 editor keeps its size through content scale changes")
set(OSTREL_VST3_SCALE_SIZE_FAULTY "                    auto prevEditorBounds = pluginEditor->getLocalArea (this, lastBounds);")
set(OSTREL_VST3_SCALE_SIZE_MENDED [=[
                    // Mended: the editor's own size, not one grown to hold its scaled bounds.
                    auto prevEditorBounds = pluginEditor->getLocalBounds();]=])

# The editor asks the host for its menu of a parameter (IComponentHandler3).
# A host hands the menu over with a reference for the plug-in to release;
# the wrapper took one more and never released it, so every menu leaked.
# JUCE 7.0.5's own hosting hands one over with no reference at all, so the
# wrapper's extra one must stay for it. The wrapper also wrapped whatever
# came back, null included, and called through it: a host that offers no
# menu crashed the editor's right click. Now the reference a host handed
# over is released, the wrapper keeping exactly one, and null is no menu.
# The count addRef returns tells the two apart; a host that kept a reference
# of its own and handed none over would lose it, which no host should do.
set(OSTREL_VST3_HOST_MENU_WHAT "VST3 host's parameter menu held by one reference, and none when it is null")
set(OSTREL_VST3_HOST_MENU_FAULTY
    "            const auto menu = VSTComSmartPtr<Steinberg::Vst::IContextMenu> (handler->createContextMenu (view, &idToUse));")
set(OSTREL_VST3_HOST_MENU_MENDED [=[
            // Mended: null is no menu; of the menu's references the wrapper keeps exactly one.
            auto* const handedOver = handler->createContextMenu (view, &idToUse);

            if (handedOver == nullptr)
                return {};

            const auto menu = VSTComSmartPtr<Steinberg::Vst::IContextMenu> (handedOver);
            const auto references = handedOver->addRef();
            handedOver->release();

            if (references > 2)
                handedOver->release();]=])

# A host's menu item may come without a target (the VST3 interfaces allow
# it); the wrapper called through it when the item was chosen.
set(OSTREL_VST3_HOST_MENU_TARGET_WHAT "VST3 host's menu item without a target does nothing when chosen")
set(OSTREL_VST3_HOST_MENU_TARGET_FAULTY
    "                                                   [ownedTarget, tag] { ownedTarget->executeMenuItem (tag); });")
set(OSTREL_VST3_HOST_MENU_TARGET_MENDED [=[
                                                   // Mended: an item may come without a target.
                                                   [ownedTarget, tag] { if (ownedTarget.get() != nullptr) ownedTarget->executeMenuItem (tag); });]=])

# When the host sets the view's size (onSize) after the editor asked for one,
# the wrapper sized the editor to hold the host's rectangle taken back
# through the editor's scale. Through a fractional scale (a zoom of 125 %)
# the fixed-size editor then grew a pixel, asked for a larger window, and
# grew again at the host's next onSize. A fixed-size editor keeps its size;
# the host's rectangle is its scaled bounds.
set(OSTREL_VST3_HOST_SIZE_WHAT "VST3 fixed-size editor keeps its size through the host's onSize")
set(OSTREL_VST3_HOST_SIZE_FAULTY
    "                            pluginEditor->setBounds (pluginEditor->getLocalArea (this, newBounds).withPosition (0, 0));")
set(OSTREL_VST3_HOST_SIZE_MENDED [=[
                            // Mended: only a resizable editor takes the host's size.
                            if (pluginEditor->isResizable())
                                pluginEditor->setBounds (pluginEditor->getLocalArea (this, newBounds).withPosition (0, 0));]=])

# LV2 state is text: the block's size, a dot, then the bytes six bits to a
# character. The size was trusted: a negative or huge one made the framework
# allocate that much (and throw out of the host's restore call). A size that
# the characters cannot hold marks a damaged state, which is refused.
set(OSTREL_LV2_STATE_SIZE_WHAT "LV2 state size checked against its text")
set(OSTREL_LV2_STATE_SIZE_FAULTY "        block.fromBase64Encoding (text);")
set(OSTREL_LV2_STATE_SIZE_MENDED [=[
        // Mended: the declared size must be digits the encoded characters can hold.
        const auto dot = text.indexOfChar ('.');
        const auto declared = text.substring (0, dot);

        if (dot < 1 || dot > 9 || ! declared.containsOnly ("0123456789")
            || declared.getLargeIntValue() * 8 > (juce::int64) (text.length() - dot - 1) * 6)
            return LV2_STATE_ERR_UNKNOWN;

        block.fromBase64Encoding (text);]=])

# The LV2 UI asked the host for a new size (ui:resize) only when the
# editor's own size changed, not when its scale did (the editor's zoom), so
# a zoomed editor was cut off by a window of its old size; and at the
# host's answer it sized the fixed-size editor to hold the host's rectangle
# taken back through the scale, which through a fractional zoom grew it a
# pixel. Now any change in the size the editor needs is asked for, and a
# fixed-size editor keeps its size.
set(OSTREL_LV2_UI_RESIZE_WHAT "LV2 UI asks for the size a scaled editor needs")
set(OSTREL_LV2_UI_RESIZE_FAULTY "        if (! hostRequestedResize && wasResized)")
set(OSTREL_LV2_UI_RESIZE_MENDED [=[
        // Mended: a scale change needs a new size as much as a resize does.
        const auto needed = getSizeToContainChild();
        if (! hostRequestedResize && (wasResized || needed.getWidth() != getWidth() || needed.getHeight() != getHeight()))]=])
set(OSTREL_LV2_UI_KEEP_SIZE_WHAT "LV2 UI keeps a fixed-size editor's size at the host's resize")
set(OSTREL_LV2_UI_KEEP_SIZE_FAULTY "            editor->setBoundsConstrained ({ localArea.getWidth(), localArea.getHeight() });")
set(OSTREL_LV2_UI_KEEP_SIZE_MENDED [=[
            // Mended: only a resizable editor takes the host's size.
            if (editor->isResizable())
                editor->setBoundsConstrained ({ localArea.getWidth(), localArea.getHeight() });]=])

# Every mend of the plug-in's wrappers; formats not built are skipped.
function(ostrel_mend_framework plugin_target)
    if(TARGET ${plugin_target}_VST3)
        ostrel_mend_vst3_channel_mapping(${plugin_target}_VST3)
        ostrel_mend_plugin_wrapper(${plugin_target}_VST3 VST3 juce_VST3_Wrapper.cpp
            OSTREL_VST3_TRAILER OSTREL_VST3_PRIVATE_DATA OSTREL_VST3_CONTROLLER_VALUE OSTREL_VST3_SCALE_SIZE
            OSTREL_VST3_HOST_MENU OSTREL_VST3_HOST_MENU_TARGET OSTREL_VST3_HOST_SIZE)
    endif()
    if(TARGET ${plugin_target}_LV2)
        ostrel_mend_plugin_wrapper(${plugin_target}_LV2 LV2 juce_LV2_Client.cpp OSTREL_LV2_STATE_SIZE
            OSTREL_LV2_UI_RESIZE OSTREL_LV2_UI_KEEP_SIZE)
    endif()
endfunction()
