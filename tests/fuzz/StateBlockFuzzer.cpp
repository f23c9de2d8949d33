// Any bytes as a saved state block, through the processor's own restore.
// After every input: each parameter holds a finite value in its range (the
// switch exactly 0 or 1); a block the framework's decoding refuses, or whose
// root is not ours, changes nothing; whatever was restored saves and
// restores again unchanged.
#include "FrameworkSupport.h"

#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "processor/StateBlock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
using Snapshot = std::array<float, parameterTable.size()>;

Snapshot rawValues (OstrelVeruriProcessor& p)
{
    Snapshot values{};
    for (size_t i = 0; i < parameterTable.size(); ++i)
        values[i] = p.apvts.getRawParameterValue (parameterTable[i].id)->load();
    return values;
}

void checkHeldValues (OstrelVeruriProcessor& p)
{
    for (const auto& info : parameterTable)
    {
        const auto raw = p.apvts.getRawParameterValue (info.id)->load();
        const auto normalised = p.apvts.getParameter (info.id)->getValue();
        FUZZ_CHECK (std::isfinite (raw) && raw >= info.minimum && raw <= info.maximum, info.id);
        FUZZ_CHECK (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f, info.id);

        if (info.text == ParameterText::toggle)
            FUZZ_CHECK (normalised == 0.0f || normalised == 1.0f, "the switch holds 0 or 1");
    }
}

OstrelVeruriProcessor* processor = nullptr;
OstrelVeruriProcessor* echo = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    startFramework();
    processor = new OstrelVeruriProcessor();
    echo = new OstrelVeruriProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    const auto before = rawValues (*processor);
    // Refused: too many elements to parse safely, or what the framework's
    // decoding refuses, or not our root.
    auto refused = ! StateBlock::isSafeToParse (data, (int) size);
    if (! refused)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (data, (int) size);
        refused = xml == nullptr || ! xml->getTagName().equalsIgnoreCase (OstrelVeruriProcessor::stateType);
    }

    processor->setStateInformation (data, (int) size);
    checkHeldValues (*processor);

    if (refused)
        FUZZ_CHECK (rawValues (*processor) == before, "a refused block changed a parameter");

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    echo->setStateInformation (saved.getData(), (int) saved.getSize());
    // The text form of a value may round its last bit through a skewed range.
    const auto restored = rawValues (*echo);
    const auto held = rawValues (*processor);
    for (size_t i = 0; i < held.size(); ++i)
        FUZZ_CHECK (std::abs (restored[i] - held[i]) <= 1e-6f * std::max (1.0f, std::abs (held[i])),
                    juce::String (parameterTable[i].id) + " restores from the block it saved: held "
                        + juce::String (held[i], 9) + ", restored " + juce::String (restored[i], 9));
    return 0;
}
