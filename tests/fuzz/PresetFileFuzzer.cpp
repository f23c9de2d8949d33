// Any bytes as a .vstpreset file in the user's presets folder, through the
// reader the preset library uses, then the state block inside it to values.
// After every input: a file read has a class of 32 hexadecimal digits and a
// component state inside the input; the values taken from it lie in their
// ranges; written again, it reads back to the same chunks.
#include "FrameworkSupport.h"

#include "presets/ParameterSnapshot.h"
#include "presets/PresetFile.h"
#include "processor/Parameters.h"

#include <cmath>
#include <cstring>

namespace
{
// The framework's comparison passes an empty block's null data to memcmp.
bool same (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() && (a.isEmpty() || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    startFramework();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock bytes (data, size);
    const auto contents = presets::readPresetFile (bytes);
    if (contents.error.isNotEmpty())
    {
        FUZZ_CHECK (contents.componentState.isEmpty(), "a refused file gives no state");
        return 0;
    }

    FUZZ_CHECK (contents.classId.length() == 32 && contents.classId.containsOnly ("0123456789abcdefABCDEF"),
                "the class is 32 hexadecimal digits");
    FUZZ_CHECK (! contents.componentState.isEmpty() && contents.componentState.getSize() <= size,
                "the component state lies inside the file");

    if (const auto values = ParameterSnapshot::valuesInStateBlock (presets::stateBlockIn (contents.componentState)))
        for (size_t i = 0; i < parameterTable.size(); ++i)
            FUZZ_CHECK (std::isfinite ((*values)[i]) && (*values)[i] >= parameterTable[i].minimum &&
                            (*values)[i] <= parameterTable[i].maximum,
                        parameterTable[i].id);

    const auto again = presets::readPresetFile (presets::writePresetFile (contents.classId, contents.componentState,
                                                                          contents.controllerState, contents.metaInfo));
    FUZZ_CHECK (again.error.isEmpty(), "a file written from what was read reads");
    FUZZ_CHECK (same (again.componentState, contents.componentState), "the component state survives a rewrite");
    FUZZ_CHECK (same (again.controllerState, contents.controllerState), "the controller state survives a rewrite");
    FUZZ_CHECK (again.metaInfo == contents.metaInfo, "the info survives a rewrite");
    return 0;
}
