// Any text typed into any of the seventeen parameters (the first byte picks
// the parameter, the rest is UTF-16 as hosts send it), through the plug-in's
// own text-to-value conversion as a host or the editor uses it. After every input: the value is a finite
// normalised value; set, the parameter holds a finite value in its range;
// its text reads back to a value whose text is stable.
#include "FrameworkSupport.h"

#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
OstrelVeruriProcessor* processor = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    startFramework();
    processor = new OstrelVeruriProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;

    const auto& info = parameterTable[data[0] % parameterTable.size()];
    auto& parameter = *processor->apvts.getParameter (info.id);
    // Hosts hand typed text over as UTF-16 (a VST3 String128), which the
    // framework's wrapper turns into a string; the rest of the input is
    // taken as those code units.
    std::vector<juce::CharPointer_UTF16::CharType> units ((size - 1) / 2 + 1, 0);
    std::memcpy (units.data(), data + 1, (size - 1) / 2 * 2);
    const juce::String text (juce::CharPointer_UTF16 (units.data()));

    const auto value = parameter.getValueForText (text);
    FUZZ_CHECK (std::isfinite (value) && value >= 0.0f && value <= 1.0f,
                juce::String (info.id) + " value of typed text");

    parameter.setValueNotifyingHost (value);
    const auto raw = processor->apvts.getRawParameterValue (info.id)->load();
    FUZZ_CHECK (std::isfinite (raw) && raw >= info.minimum && raw <= info.maximum,
                juce::String (info.id) + " held value");

    // Shown text, read back: one reading may round to the shown precision,
    // after which text and value agree.
    const auto once = parameter.getValueForText (parameter.getText (parameter.getValue(), 0));
    const auto shown = parameter.getText (once, 0);
    FUZZ_CHECK (parameter.getText (parameter.getValueForText (shown), 0) == shown,
                juce::String (info.id) + " text " + shown.quoted() + " reads back to itself");
    return 0;
}
