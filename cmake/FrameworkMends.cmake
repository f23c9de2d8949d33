# Faults of the installed JUCE 7.0.5 that reach our users, mended in copies
# made at configure time. The installed framework is never touched and no
# framework code is committed: each mend names the exact text it replaces,
# configure stops when that text is missing (a different JUCE must be looked
# at by hand), and says so when the installed file already has the mend.

set(OSTREL_MENDS_ROOT "${CMAKE_BINARY_DIR}/framework-mends")

# Applies one replacement to `contents_var`. `mended_var` is set when the
# replacement was made; an installed file that already holds the mended text
# is reported and left alone; a faulty text must be there once. The texts
# are written with plain line breaks
# and take the file's own (the framework's wrappers end lines with CR LF).
# With a further argument the faulty text is a region: from `faulty` through
# the first `through` after it, so a long stretch is named by its two ends.
function(_ostrel_apply_mend contents_var mended_var file what faulty fixed)
    string(FIND "${${contents_var}}" "\r\n" crlf_at)
    if(NOT crlf_at EQUAL -1)
        string(REPLACE "\r\n" "\n" faulty "${faulty}")
        string(REPLACE "\n" "\r\n" faulty "${faulty}")
        string(REPLACE "\r\n" "\n" fixed "${fixed}")
        string(REPLACE "\n" "\r\n" fixed "${fixed}")
    endif()

    string(FIND "${${contents_var}}" "${faulty}" faulty_at)
    string(FIND "${${contents_var}}" "${faulty}" last_faulty_at REVERSE)
    if(NOT faulty_at EQUAL last_faulty_at)
        message(FATAL_ERROR "Framework mend '${what}': ${file} holds its faulty text more than once; "
            "name a longer stretch of it")
    endif()
    if(ARGC GREATER 6 AND NOT faulty_at EQUAL -1)
        set(through "${ARGV6}")
        if(NOT crlf_at EQUAL -1)
            string(REPLACE "\r\n" "\n" through "${through}")
            string(REPLACE "\n" "\r\n" through "${through}")
        endif()
        string(SUBSTRING "${${contents_var}}" ${faulty_at} -1 region)
        string(FIND "${region}" "${through}" through_at)
        if(through_at EQUAL -1)
            message(FATAL_ERROR "Framework mend '${what}': ${file} has the region's start but not its end")
        endif()
        string(LENGTH "${through}" through_length)
        math(EXPR region_length "${through_at} + ${through_length}")
        string(SUBSTRING "${region}" 0 ${region_length} faulty)
    endif()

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
# and texts (code holds semicolons, which a CMake list would split), and
# <name>_THROUGH, where defined, the end of a faulty region.
function(ostrel_mend_plugin_wrapper wrapper_target format wrapper_file)
    set(client "juce_audio_plugin_client")
    set(source_relative "${client}/juce_audio_plugin_client_${format}.cpp")
    set(wrapper_relative "${client}/${format}/${wrapper_file}")
    set(installed_wrapper "${JUCE_MODULES_DIR}/${wrapper_relative}")
    file(READ "${installed_wrapper}" contents)

    set(any_mended FALSE)
    foreach(mend IN LISTS ARGN)
        if(DEFINED ${mend}_THROUGH)
            _ostrel_apply_mend(contents mended "${wrapper_relative}" "${${mend}_WHAT}" "${${mend}_FAULTY}"
                "${${mend}_MENDED}" "${${mend}_THROUGH}")
        else()
            _ostrel_apply_mend(contents mended "${wrapper_relative}" "${${mend}_WHAT}" "${${mend}_FAULTY}"
                "${${mend}_MENDED}")
        endif()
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

# The plug-in's LV2 description (dsp.ttl, written by the wrapper at build
# time) named the vendor's homepage and e-mail as `<>` when the vendor has
# none, which resolves to the file itself: hosts showed a file path as the
# author's page and address. A link is written only where there is one, the
# address as a mailto: link.
set(OSTREL_LV2_MAINTAINER_WHAT "LV2 maintainer links only where the vendor has them")
set(OSTREL_LV2_MAINTAINER_FAULTY [=[
              "\t\tfoaf:homepage <" JucePlugin_ManufacturerWebsite "> ;\n"
              "\t\tfoaf:mbox <" JucePlugin_ManufacturerEmail "> ;\n"]=])
set(OSTREL_LV2_MAINTAINER_MENDED [=[
              // Mended: an empty link named this file.
              << (sizeof (JucePlugin_ManufacturerWebsite) > 1 ? "\t\tfoaf:homepage <" JucePlugin_ManufacturerWebsite "> ;\n" : "")
              << (sizeof (JucePlugin_ManufacturerEmail) > 1 ? "\t\tfoaf:mbox <mailto:" JucePlugin_ManufacturerEmail "> ;\n" : "") <<]=])

# The description gave the bare class lv2:Plugin, so hosts that sort plug-ins
# by kind did not list it with its kind, and no licence. The class and the
# licence come from the plug-in's definitions (OSTREL_LV2_CLASS,
# OSTREL_LV2_LICENSE); a doap:Project is what the maintainer and release
# properties describe.
set(OSTREL_LV2_CLASS_WHAT "LV2 plug-in class and licence")
set(OSTREL_LV2_CLASS_FAULTY [=[
              "lv2:Plugin"]=])
set(OSTREL_LV2_CLASS_MENDED [=[
              // Mended: the plug-in's own class, and its licence.
              OSTREL_LV2_CLASS " , doap:Project ;\n"
              "\tdoap:license <" OSTREL_LV2_LICENSE ">"]=])

# Float parameters' default, minimum, maximum and scale points were written
# as integers where the value is whole ("lv2:maximum 4"), which validators
# and some hosts read as integer parameters.
set(OSTREL_LV2_FLOAT_HELPER_WHAT "LV2 float values written as float literals (the writer)")
set(OSTREL_LV2_FLOAT_HELPER_FAULTY "static bool hasFeature (const LV2_Feature* const* features, const char* uri)")
set(OSTREL_LV2_FLOAT_HELPER_MENDED [=[
// Mended: a float value as a float literal ("4.0", not "4").
static String lv2FloatLiteral (double value)
{
    jassert (std::isfinite (value)); // Turtle has no literal for the others
    const auto text = String (value);
    return text.containsAnyOf (".eEn") ? text : text + ".0";
}

// Unused since the block length became optional; kept so that the rest of the file stays as it is.
[[maybe_unused]] static bool hasFeature (const LV2_Feature* const* features, const char* uri)]=])
set(OSTREL_LV2_FLOAT_RANGE_WHAT "LV2 float values written as float literals (ranges)")
set(OSTREL_LV2_FLOAT_RANGE_FAULTY [=[
                os << "\tlv2:default " << rangedParam->convertFrom0to1 (rangedParam->getDefaultValue()) << " ;\n"
                      "\tlv2:minimum " << rangedParam->getNormalisableRange().start << " ;\n"
                      "\tlv2:maximum " << rangedParam->getNormalisableRange().end;]=])
set(OSTREL_LV2_FLOAT_RANGE_MENDED [=[
                // Mended: float literals.
                os << "\tlv2:default " << lv2FloatLiteral (rangedParam->convertFrom0to1 (rangedParam->getDefaultValue())) << " ;\n"
                      "\tlv2:minimum " << lv2FloatLiteral (rangedParam->getNormalisableRange().start) << " ;\n"
                      "\tlv2:maximum " << lv2FloatLiteral (rangedParam->getNormalisableRange().end);]=])
set(OSTREL_LV2_FLOAT_DEFAULT_WHAT "LV2 float values written as float literals (other defaults)")
set(OSTREL_LV2_FLOAT_DEFAULT_FAULTY [=[os << "\tlv2:default " << param.getDefaultValue() << " ;\n"]=])
set(OSTREL_LV2_FLOAT_DEFAULT_MENDED [=[os << "\tlv2:default " << lv2FloatLiteral (param.getDefaultValue()) << " ;\n"]=])
set(OSTREL_LV2_FLOAT_POINT_WHAT "LV2 float values written as float literals (scale points)")
set(OSTREL_LV2_FLOAT_POINT_FAULTY [=["\t\trdf:value " << value << " ;\n"]=])
set(OSTREL_LV2_FLOAT_POINT_MENDED [=["\t\trdf:value " << lv2FloatLiteral (value) << " ;\n"]=])

# The UI's description listed a feature as extension data (ui:noUserResize)
# and extension data as a feature (opts:interface), which validators refuse.
set(OSTREL_LV2_UI_EXTENSIONS_WHAT "LV2 UI description lists extension data as such")
set(OSTREL_LV2_UI_EXTENSIONS_FAULTY
    [=[              "\t\tui:noUserResize ,\n" // resize and noUserResize are always present in the extension data array]=])
set(OSTREL_LV2_UI_EXTENSIONS_MENDED "              // Mended: ui:noUserResize is a feature, not extension data.")
set(OSTREL_LV2_UI_FEATURES_WHAT "LV2 UI description lists features as such")
set(OSTREL_LV2_UI_FEATURES_FAULTY [=[
              "\t\t" << resizeFeatureString << " ,\n"
              "\t\topts:interface ,\n"]=])
set(OSTREL_LV2_UI_FEATURES_MENDED [=[
              // Mended: opts:interface is extension data, not a feature.
              "\t\t" << resizeFeatureString << " ,\n"]=])

# Presets name the wrapper's two state properties (the whole state as text,
# or a program's index), which the description never declared.
set(OSTREL_LV2_STATE_PROPERTIES_WHAT "LV2 state properties described")
set(OSTREL_LV2_STATE_PROPERTIES_FAULTY [=[
              "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
              "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n"
              "\n";]=])
set(OSTREL_LV2_STATE_PROPERTIES_MENDED [=[
              "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
              "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n"
              "\n"
              // Mended: the state's properties, which presets name.
              "plug:StateString\n"
              "\ta rdf:Property ;\n"
              "\trdfs:label \"State\" ;\n"
              "\trdfs:comment \"The plug-in's whole state, as text.\" .\n"
              "\n"
              "plug:Program\n"
              "\ta rdf:Property ;\n"
              "\trdfs:label \"Program\" ;\n"
              "\trdfs:comment \"One of the plug-in's programs, by its index.\" .\n"
              "\n";]=])

# The LV2 required the host's options and a bounded block length, so simple
# hosts (Debian's lv2file and lv2bench among them) could not instantiate it.
# Both are optional now: the largest block is the host's maxBlockLength if it
# gives one, else its nominalBlockLength, else a default, and run() cuts
# longer runs into sub-blocks of that size. A host's own figure is taken up
# to a bound, beyond which sub-blocks serve as well without the memory.
set(OSTREL_LV2_FEATURES_WHAT "LV2 options and bounded block length described as optional")
set(OSTREL_LV2_FEATURES_FAULTY [=[
              "\t\turid:map ,\n"
              "\t\topts:options ,\n"
              "\t\tbufs:boundedBlockLength ;\n";]=])
set(OSTREL_LV2_FEATURES_MENDED [=[
              // Mended: options and a bounded block length are welcome, not required.
              "\t\turid:map ;\n"
              "\tlv2:optionalFeature\n"
              "\t\topts:options ,\n"
              "\t\tbufs:boundedBlockLength ;\n";]=])
set(OSTREL_LV2_SUPPORTED_OPTIONS_WHAT "LV2 description names the block lengths it reads")
set(OSTREL_LV2_SUPPORTED_OPTIONS_FAULTY [=["\t\tbufs:maxBlockLength .\n";]=])
set(OSTREL_LV2_SUPPORTED_OPTIONS_MENDED [=["\t\tbufs:maxBlockLength ,\n" "\t\tbufs:nominalBlockLength .\n"; // Mended: both are read]=])
set(OSTREL_LV2_INSTANTIATE_WHAT "LV2 instantiates without options or a bounded block length")
set(OSTREL_LV2_INSTANTIATE_FAULTY
    "            const auto boundedBlockLength = hasFeature (features, LV2_BUF_SIZE__boundedBlockLength);")
set(OSTREL_LV2_INSTANTIATE_THROUGH
    "            return new LV2PluginInstance { sampleRate, *blockSize, pathToBundle, *mapFeature };")
set(OSTREL_LV2_INSTANTIATE_MENDED [=[
            // Mended: the largest block is the host's maxBlockLength, else its
            // nominalBlockLength, else a default; run() cuts longer runs into sub-blocks.
            constexpr int64_t defaultBlockLength = 1024, largestBlockLength = 8192;
            const auto* options = findMatchingFeatureData<const LV2_Options_Option*> (features, LV2_OPTIONS__options);
            const lv2_shared::NumericAtomParser parser { *mapFeature };
            const auto blockLengthOption = [&] (const char* uri) -> int64_t
            {
                if (options == nullptr)
                    return 0;

                const auto value = parser.parseNumericOption<int64_t> (findMatchingOption (options, mapFeature->map (mapFeature->handle, uri)));
                return value.hasValue() ? *value : 0;
            };

            auto blockSize = blockLengthOption (LV2_BUF_SIZE__maxBlockLength);

            if (blockSize <= 0)
                blockSize = blockLengthOption (LV2_BUF_SIZE__nominalBlockLength);

            if (blockSize <= 0)
                blockSize = defaultBlockLength;

            return new LV2PluginInstance { sampleRate, jmin (blockSize, largestBlockLength), pathToBundle, *mapFeature };]=])

# activate() did nothing, so a state restored after instantiation (a preset
# a host loads before it runs the plug-in) reached the sound through the
# parameters' glides, and re-activation kept the old delay lines. LV2 asks
# activate() to reset the plug-in; it now prepares it again, as a VST3 host's
# setActive does, so it starts from the restored state at once.
set(OSTREL_LV2_ACTIVATE_WHAT "LV2 activation resets the plug-in")
set(OSTREL_LV2_ACTIVATE_FAULTY "    void activate() {}")
set(OSTREL_LV2_ACTIVATE_MENDED [=[
    // Mended: activation resets the plug-in, as LV2 asks.
    void activate()
    {
        const ScopedLock lock { processor->getCallbackLock() };
        prepare (processor->getSampleRate(), processor->getBlockSize());
    }]=])

# run() sized its buffer to each run, which allocates on the audio thread
# whenever a run is longer than the block prepared for; and it dereferenced
# the audio and event output ports a host may leave unconnected. A run is
# now cut into parts of at most the prepared block: the host's events are
# taken in the first part and answered after the last, unconnected audio
# inputs are silence, unconnected outputs are skipped, and no events are
# written without the output sequence.
set(OSTREL_LV2_RUN_PARTS_WHAT "LV2 run cut into parts of the prepared block")
set(OSTREL_LV2_RUN_PARTS_FAULTY "    void run (uint32_t numSteps)")
set(OSTREL_LV2_RUN_PARTS_MENDED [=[
    // Mended: a run longer than the prepared block is cut into parts of it.
    void run (uint32_t numSteps)
    {
        const auto largest = (uint32_t) jmax (1, processor->getBlockSize());
        uint32_t offset = 0;

        do
        {
            const auto part = jmin (largest, numSteps - offset);
            runPart (offset, part, offset == 0, offset + part >= numSteps);
            offset += part;
        }
        while (offset < numSteps);
    }

    void runPart (uint32_t offset, uint32_t numSteps, bool firstPart, bool lastPart)]=])
set(OSTREL_LV2_RUN_EVENTS_WHAT "LV2 run takes the host's events in its first part")
set(OSTREL_LV2_RUN_EVENTS_FAULTY "        ports.forEachInputEvent ([&] (const LV2_Atom_Event* event)")
set(OSTREL_LV2_RUN_EVENTS_MENDED [=[
        // Mended: the host's events and position belong to the run's first part.
        if (firstPart)
            playHead.invalidate();

        if (firstPart)
        ports.forEachInputEvent ([&] (const LV2_Atom_Event* event)]=])
set(OSTREL_LV2_RUN_POSITION_WHAT "LV2 run keeps the host's position through its parts")
set(OSTREL_LV2_RUN_POSITION_FAULTY "        playHead.invalidate();")
set(OSTREL_LV2_RUN_POSITION_MENDED "        // Mended: the host's position is invalidated in the run's first part (below).")
set(OSTREL_LV2_RUN_INPUT_WHAT "LV2 run reads its part of each connected input")
set(OSTREL_LV2_RUN_INPUT_FAULTY "            audio.copyFrom (i, 0, ports.getBufferForAudioInput (i), audio.getNumSamples());")
set(OSTREL_LV2_RUN_INPUT_MENDED [=[
        {
            // Mended: this part of the input; an unconnected input is silence.
            if (const auto* input = ports.getBufferForAudioInput (i))
                audio.copyFrom (i, 0, input + offset, audio.getNumSamples());
            else
                audio.clear (i, 0, audio.getNumSamples());
        }]=])
set(OSTREL_LV2_RUN_SILENCE_WHAT "LV2 run silences its part of each connected output")
set(OSTREL_LV2_RUN_SILENCE_FAULTY "                    std::fill (ptr, ptr + numSteps, 0.0f);")
set(OSTREL_LV2_RUN_SILENCE_MENDED [=[
                    // Mended: this part, of a connected output.
                    if (ptr != nullptr)
                        std::fill (ptr + offset, ptr + offset + numSteps, 0.0f);]=])
set(OSTREL_LV2_RUN_OUTPUT_WHAT "LV2 run writes its part of each connected output")
set(OSTREL_LV2_RUN_OUTPUT_FAULTY "                std::copy (src, src + numSteps, dst);")
set(OSTREL_LV2_RUN_OUTPUT_MENDED "                std::copy (src, src + numSteps, dst + offset); // Mended: this part")
set(OSTREL_LV2_RUN_ANSWER_WHAT "LV2 run answers the host after its last part, where it can")
set(OSTREL_LV2_RUN_ANSWER_FAULTY "        ports.prepareToWrite();")
set(OSTREL_LV2_RUN_ANSWER_MENDED [=[
        // Mended: the host is answered once, after the last part, and only
        // through an output sequence it connected.
        if (! lastPart)
            return;

        if (! ports.canWrite())
        {
            ports.writeLatency (processor->getLatencySamples());
            return;
        }

        ports.prepareToWrite();]=])
set(OSTREL_LV2_PORTS_WHAT "LV2 ports tell whether the output sequence is connected")
set(OSTREL_LV2_PORTS_FAULTY "    void prepareToWrite()")
set(OSTREL_LV2_PORTS_MENDED [=[
    // Mended: a host may leave the output sequence unconnected.
    bool canWrite() const noexcept { return outputData != nullptr; }

    void prepareToWrite()]=])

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
            OSTREL_LV2_UI_RESIZE OSTREL_LV2_UI_KEEP_SIZE
            OSTREL_LV2_MAINTAINER OSTREL_LV2_CLASS OSTREL_LV2_STATE_PROPERTIES
            OSTREL_LV2_UI_EXTENSIONS OSTREL_LV2_UI_FEATURES
            OSTREL_LV2_FLOAT_HELPER OSTREL_LV2_FLOAT_RANGE OSTREL_LV2_FLOAT_DEFAULT OSTREL_LV2_FLOAT_POINT
            OSTREL_LV2_FEATURES OSTREL_LV2_SUPPORTED_OPTIONS OSTREL_LV2_INSTANTIATE OSTREL_LV2_ACTIVATE
            OSTREL_LV2_RUN_PARTS OSTREL_LV2_RUN_POSITION OSTREL_LV2_RUN_EVENTS OSTREL_LV2_RUN_INPUT
            OSTREL_LV2_RUN_SILENCE OSTREL_LV2_RUN_OUTPUT OSTREL_LV2_RUN_ANSWER OSTREL_LV2_PORTS)
    endif()
endfunction()
