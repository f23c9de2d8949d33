#pragma once

#include "clap/ClapEventLoop.h"
#include "clap/ClapGui.h"
#include "clap/ClapHostEdits.h"
#include "clap/ClapParameters.h"
#include "clap/abi/Core.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

class OstrelVeruriProcessor;

namespace ostrel_clap
{
// What `call` returns, or `failed` if it throws: no exception may cross into
// a host's C code (the framework allocates, and allocation can fail).
template <typename Result, typename Call> Result withoutExceptions (Result failed, Call&& call) noexcept
{
    try
    {
        return call();
    }
    catch (...)
    {
        return failed;
    }
}

// The widths of the main input and output the plug-in takes, as the VST3
// module accepts them.
struct PortsConfig
{
    clap::clap_id id;
    const char* name;
    std::uint32_t inputs, outputs;
};

inline constexpr PortsConfig portsConfigs[]{
    { 0, "Stereo", 2, 2 },
    { 1, "Mono", 1, 1 },
    { 2, "Mono to stereo", 1, 2 },
};

// One instance of the plug-in as a CLAP host sees it: the product's
// processor behind the plug-in's interface, its life in the order CLAP
// gives it (created, initialised, active, processing) and the calls a host
// may make at each stage; a call out of order is refused, not obeyed.
class ClapPlugin
{
public:
    // The instance for this host, owned by the host until it calls destroy.
    static const clap::clap_plugin_t* create (const clap::clap_host_t& host);

    // The instance behind a plug-in pointer a host hands back, or null for a
    // pointer that is none of ours.
    static ClapPlugin* of (const clap::clap_plugin_t* plugin) noexcept;

    ~ClapPlugin();

    bool init ();
    bool activate (double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void deactivate ();
    bool startProcessing ();
    void stopProcessing ();
    void reset ();
    clap::clap_process_status process (const clap::clap_process_t& process) noexcept;
    const void* extension (const char* id) const;

    // Extensions' answers.
    const PortsConfig& ports () const noexcept { return *portsConfig; }
    bool selectPorts (clap::clap_id id);
    ClapParameters* parameters () const noexcept { return parameterSet.get(); }
    void flush (const clap::clap_input_events_t* in, const clap::clap_output_events_t* out) noexcept;
    bool loadPreset (std::uint32_t locationKind, const char* location, const char* loadKey);
    bool saveState (const clap::clap_ostream_t& stream) const;
    bool loadState (const clap::clap_istream_t& stream);
    std::uint32_t latency () const;
    std::uint32_t tail () const;
    void setOfflineRendering (bool offline);
    HostEventLoop& eventLoop () noexcept { return *loop; }

    // The editor in the host's window, while the host has one made.
    bool guiApiSupported (const char* api, bool floating) const;
    bool createGui (const char* api, bool floating);
    void destroyGui ();
    bool setGuiScale (double scale);
    ClapGui* gui () const noexcept { return editorWindow.get(); }

    // Where the host says a call comes from, when it can say: calls it
    // makes from the wrong thread are refused.
    bool onMainThread () const noexcept;
    bool onAudioThread () const noexcept;

private:
    explicit ClapPlugin (const clap::clap_host_t& host);

    enum class Stage
    {
        created,
        initialised,
        active,
        processing
    };

    // The processor's block from `offset` for `frames`, in parts of the
    // largest block prepared for, bypassed or not.
    void render (float* const* channels, std::uint32_t offset, std::uint32_t frames) noexcept;

    // The host's extension `id`, asked on the main thread, or null.
    template <typename Extension> const Extension* hostExtension (const char* id) const
    {
        return host.get_extension != nullptr ? static_cast<const Extension*> (host.get_extension (&host, id)) : nullptr;
    }

    // Asks the host to collect the editor's edits: a flush when it is not
    // processing, a process call when it let the plug-in rest.
    void wakeHostForEdits ();

    const clap::clap_host_t& host;
    clap::clap_plugin_t plugin{};
    std::atomic<Stage> stage{ Stage::created };
    std::atomic<bool> resting{ false };
    const clap::clap_host_thread_check_t* threadCheck = nullptr;

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> framework;
    juce::SharedResourcePointer<HostEventLoop> loop;
    std::unique_ptr<juce::AudioProcessor> processor;
    // The same processor as the product's own class, asked on the audio
    // thread whether it rests.
    const OstrelVeruriProcessor* productProcessor = nullptr;
    std::unique_ptr<ClapParameters> parameterSet;
    std::unique_ptr<HostEdits> edits;
    std::unique_ptr<ClapGui> editorWindow;
    double guiScale = 1.0;
    juce::MidiBuffer midi;
    double sampleRate = 0.0;
    std::uint32_t largestBlock = 0;
    const PortsConfig* portsConfig = &portsConfigs[0];

    JUCE_DECLARE_NON_COPYABLE (ClapPlugin)
};
} // namespace ostrel_clap
