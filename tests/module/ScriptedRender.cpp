// Usage: ostrel_scripted_render SCRIPT OUTPUT.wav [MODULE]
// Renders two seconds of test material, then half a second of silence,
// through a VST3 module (by default this build's) driven by the raw VST3
// host, with parameters moving as SCRIPT says, and writes the result as a
// 32-bit float WAV file. Builds for different processors render the same
// script so their outputs can be compared sample by sample.
//
// SCRIPT holds one point a line, "SECONDS PARAMETER VALUE", the value in the
// parameter's own units ("1.5 rate 3.2"); '#' starts a comment. Between two
// points of a parameter its value moves in a straight line along the host's
// normalised travel, sent as points every 64 samples as hosts send drawn
// automation; a switch changes at its point instead. Before its first point
// a parameter holds that point's value, after its last the last one.
#include "ModuleHost.h"
#include "TestMaterial.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace module_host;

constexpr int32 blockSize = 512;
constexpr int32 pointSpacing = 64;

struct Point
{
    double seconds;
    Vst::ParamValue normalised;
};

struct Track
{
    Vst::ParamID id;
    bool isSwitch;
    std::vector<Point> points; // in time order
};

// The value a track holds at `seconds`.
Vst::ParamValue valueAt (const Track& track, double seconds)
{
    const auto& points = track.points;
    const auto next = std::upper_bound (points.begin(), points.end(), seconds,
                                        [] (double t, const Point& p) { return t < p.seconds; });
    if (next == points.begin())
        return points.front().normalised;
    const auto& before = *std::prev (next);
    if (next == points.end() || track.isSwitch)
        return before.normalised;
    const auto along = (seconds - before.seconds) / (next->seconds - before.seconds);
    return before.normalised + along * (next->normalised - before.normalised);
}

// The tracks of a script, their values converted by the module's own
// controller; an empty text when it read, else what is wrong.
std::string readScript (const char* path, Vst::IEditController& controller, std::vector<Track>& tracks)
{
    std::map<Vst::ParamID, bool> isSwitch; // of every parameter the controller has
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        if (controller.getParameterInfo (i, info) == kResultOk)
            isSwitch[info.id] = info.stepCount == 1;
    }

    std::ifstream file (path);
    if (! file)
        return std::string ("cannot read ") + path;

    std::map<Vst::ParamID, Track> byId;
    int lineNumber = 0;
    for (std::string line; std::getline (file, line);)
    {
        ++lineNumber;
        std::istringstream words (line.substr (0, line.find ('#')));
        double seconds = 0.0, plain = 0.0;
        std::string identifier;
        if (! (words >> seconds))
            continue;
        if (! (words >> identifier >> plain) || seconds < 0.0)
            return "line " + std::to_string (lineNumber) + ": expected SECONDS PARAMETER VALUE";

        const auto id = vstId (identifier.c_str());
        const auto known = isSwitch.find (id);
        if (known == isSwitch.end())
            return "line " + std::to_string (lineNumber) + ": no parameter " + identifier;

        auto& track = byId.try_emplace (id, Track{ id, known->second, {} }).first->second;
        if (! track.points.empty() && seconds < track.points.back().seconds)
            return "line " + std::to_string (lineNumber) + ": points of " + identifier + " out of time order";
        track.points.push_back ({ seconds, controller.plainParamToNormalized (id, plain) });
    }

    for (auto& [id, track] : byId)
        tracks.push_back (std::move (track));
    return tracks.empty() ? std::string ("the script moves no parameter") : std::string();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3 || argc > 4)
    {
        std::fprintf (stderr, "usage: ostrel_scripted_render SCRIPT OUTPUT.wav [MODULE]\n");
        return 2;
    }

    const auto input = twoSecondsOfTestMaterial();
    StereoProcessor host (argc == 4 ? argv[3] : OSTREL_VST3_MODULE, input.sampleRate, blockSize);
    if (! host.error.empty())
    {
        std::fprintf (stderr, "ostrel_scripted_render: %s\n", host.error.c_str());
        return 1;
    }

    std::vector<Track> tracks;
    if (const auto problem = readScript (argv[1], *host.module.controller, tracks); ! problem.empty())
    {
        std::fprintf (stderr, "ostrel_scripted_render: %s: %s\n", argv[1], problem.c_str());
        return 1;
    }

    const auto inputFrames = static_cast<int32> (input.samples.size() / 2);
    const auto frames = inputFrames + input.sampleRate / 2;
    FloatWav output;
    output.sampleRate = input.sampleRate;
    output.samples.reserve (static_cast<size_t> (frames) * 2);

    for (int32 start = 0; start < frames; start += blockSize)
    {
        for (int32 i = 0; i < blockSize; ++i)
        {
            const auto frame = static_cast<size_t> (start + i);
            const auto playing = start + i < inputFrames;
            host.inL[size_t (i)] = playing ? input.samples[2 * frame] : 0.0f;
            host.inR[size_t (i)] = playing ? input.samples[2 * frame + 1] : 0.0f;
        }

        host.changes.clear();
        host.outputChanges.clear();
        for (const auto& track : tracks)
        {
            int32 queueIndex = 0, pointIndex = 0;
            auto* queue = host.changes.addParameterData (track.id, queueIndex);
            for (int32 offset = 0; queue != nullptr && offset < blockSize; offset += pointSpacing)
                queue->addPoint (offset, valueAt (track, (start + offset) / double (input.sampleRate)), pointIndex);
        }

        if (host.module.processor->process (host.data) != kResultOk)
        {
            std::fprintf (stderr, "ostrel_scripted_render: process failed at sample %d\n", start);
            return 1;
        }
        host.context.projectTimeSamples += blockSize;
        host.context.continousTimeSamples += blockSize;

        for (int32 i = 0; i < blockSize && start + i < frames; ++i)
        {
            output.samples.push_back (host.outL[size_t (i)]);
            output.samples.push_back (host.outR[size_t (i)]);
        }
    }

    if (! writeFloatWav (argv[2], output))
    {
        std::fprintf (stderr, "ostrel_scripted_render: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
