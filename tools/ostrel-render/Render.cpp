#include "Render.h"

#include "AudioFiles.h"
#include "HostedPlugin.h"
#include "Progress.h"

#include <algorithm>
#include <cmath>

namespace
{
// Sample positions at which host bypass flips, from the union of the spans.
std::vector<juce::int64> bypassChanges (const std::vector<BypassSpan>& spans, double sampleRate, juce::int64 length)
{
    std::vector<std::pair<juce::int64, juce::int64>> ranges;

    for (const auto& span : spans)
    {
        const auto start = static_cast<juce::int64> (std::llround (span.startSeconds * sampleRate));
        const auto end = span.endSeconds.has_value()
                             ? static_cast<juce::int64> (std::llround (*span.endSeconds * sampleRate))
                             : length;

        if (start < std::min (end, length))
            ranges.emplace_back (start, std::min (end, length));
    }

    std::sort (ranges.begin(), ranges.end());
    std::vector<juce::int64> changes;

    for (const auto& [start, end] : ranges)
    {
        if (! changes.empty() && start <= changes.back())
            changes.back() = std::max (changes.back(), end); // overlapping spans merge
        else
        {
            changes.push_back (start);
            changes.push_back (end);
        }
    }

    return changes;
}
} // namespace

juce::String render (juce::AudioPluginInstance& plugin, const RenderJob& job, WavOutput& output)
{
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());

    if (! plugin.setBusesLayout (stereo))
        return "the plug-in does not accept a stereo input and output";

    const auto changes = bypassChanges (job.bypass, job.sampleRate, job.length);
    auto* bypass = plugin.getBypassParameter();

    if (! changes.empty() && bypass == nullptr)
        return "the plug-in has no bypass parameter";

    plugin.setNonRealtime (true);
    plugin.prepareToPlay (job.sampleRate, job.blockSize);

    if (auto refusal = hosting::refusalOf (plugin); refusal.isNotEmpty())
        return refusal;

    juce::AudioBuffer<float> io (2, job.blockSize);
    juce::MidiBuffer midi;
    Progress progress (job.length);
    auto nextChange = changes.begin();
    bool bypassed = false, sentBypassed = false;

    // A restored state may carry the wrapper's bypass; here only --bypass decides.
    if (bypass != nullptr)
        bypass->setValue (0.0f);

    for (juce::int64 position = 0; position < job.length;)
    {
        while (nextChange != changes.end() && *nextChange <= position)
        {
            bypassed = ! bypassed;
            ++nextChange;
        }

        if (bypassed != sentBypassed)
        {
            bypass->setValue (bypassed ? 1.0f : 0.0f);
            sentBypassed = bypassed;
        }

        // Blocks end at a bypass change so that the switch lands on its sample.
        auto end = std::min (position + job.blockSize, job.length);

        if (nextChange != changes.end())
            end = std::min (end, *nextChange);

        const auto numSamples = static_cast<int> (end - position);
        juce::AudioBuffer<float> block (io.getArrayOfWritePointers(), 2, numSamples);

        job.read (block, position, numSamples);
        midi.clear();
        plugin.processBlock (block, midi);

        if (auto refusal = hosting::refusalOf (plugin); refusal.isNotEmpty())
        {
            plugin.releaseResources();
            return refusal;
        }

        if (! output.write (block))
            return "writing the output failed";

        position = end;
        progress.update (position);
    }

    plugin.releaseResources();

    if (bypass != nullptr)
        bypass->setValue (0.0f);

    return {};
}
