/*
 * Puts a JUCE audio processor behind CLAP's C interface: static function tables and lambdas find
 * the ClapPlugin behind a host's pointer and forward the call to it. The stage runs from created
 * through initialised and active to processing, and most calls are refused outside the stage they
 * belong to. In a process call the input is copied to the output, the span is cut at the host's
 * events, each piece is rendered in place, and queued edits go out at the end. Parameter values
 * from process and flush pass through the same ClapParameters object that answers the host's
 * queries.
 */
#include "clap/ClapPlugin.h"

#include "clap/ClapDescriptor.h"
#include "clap/ClapGuiExtension.h"
#include "clap/ClapPresets.h"
#include "clap/ClapState.h"
#include "clap/abi/Extensions.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "processor/PluginProcessor.h"

namespace ostrel_clap
{
namespace
{
using namespace clap;

ClapPlugin* instance (const clap_plugin_t* plugin) noexcept
{
    return ClapPlugin::of (plugin);
}

// One main input and one main output, in the chosen configuration; a pair
// of the same width is processed in place.
constexpr clap_id mainInputId = 0, mainOutputId = 1;

const char* portType (std::uint32_t channels)
{
    return channels == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
}

std::uint32_t audioPortCount (const clap_plugin_t* plugin, bool)
{
    return instance (plugin) != nullptr ? 1 : 0;
}

bool audioPortInfo (const clap_plugin_t* plugin, std::uint32_t index, bool isInput, clap_audio_port_info_t* info)
{
    const auto* self = instance (plugin);
    if (self == nullptr || index != 0 || info == nullptr)
        return false;
    const auto& ports = self->ports();
    *info = {};
    info->id = isInput ? mainInputId : mainOutputId;
    // At most one byte less than the field is copied into a zeroed struct, so the name always ends
    // in a zero.
    std::strncpy (info->name, isInput ? "Input" : "Output", CLAP_NAME_SIZE - 1);
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = isInput ? ports.inputs : ports.outputs;
    info->port_type = portType (info->channel_count);
    // Each port names the other as its pair: with equal widths the input answers 1 and the output
    // 0. Unequal widths have no pair.
    info->in_place_pair = ports.inputs != ports.outputs ? CLAP_INVALID_ID : isInput ? mainOutputId : mainInputId;
    return true;
}

const clap_plugin_audio_ports_t audioPorts{ audioPortCount, audioPortInfo };

std::uint32_t portsConfigCount (const clap_plugin_t* plugin)
{
    return instance (plugin) != nullptr ? (std::uint32_t) std::size (portsConfigs) : 0;
}

bool portsConfigInfo (const clap_plugin_t* plugin, std::uint32_t index, clap_audio_ports_config_t* config)
{
    if (instance (plugin) == nullptr || config == nullptr || index >= std::size (portsConfigs))
        return false;
    const auto& ports = portsConfigs[index];
    *config = {};
    config->id = ports.id;
    std::strncpy (config->name, ports.name, CLAP_NAME_SIZE - 1);
    config->input_port_count = config->output_port_count = 1;
    config->has_main_input = config->has_main_output = true;
    config->main_input_channel_count = ports.inputs;
    config->main_input_port_type = portType (ports.inputs);
    config->main_output_channel_count = ports.outputs;
    config->main_output_port_type = portType (ports.outputs);
    return true;
}

bool selectPortsConfig (const clap_plugin_t* plugin, clap_id id)
{
    auto* self = instance (plugin);
    return self != nullptr && self->selectPorts (id);
}

const clap_plugin_audio_ports_config_t audioPortsConfig{ portsConfigCount, portsConfigInfo, selectPortsConfig };

// An effect: no note ports.
std::uint32_t notePortCount (const clap_plugin_t*, bool)
{
    return 0;
}
bool notePortInfo (const clap_plugin_t*, std::uint32_t, bool, clap_note_port_info_t*)
{
    return false;
}
const clap_plugin_note_ports_t notePorts{ notePortCount, notePortInfo };

std::uint32_t latencyOf (const clap_plugin_t* plugin)
{
    const auto* self = instance (plugin);
    return self != nullptr ? self->latency() : 0;
}
const clap_plugin_latency_t latencyExtension{ latencyOf };

std::uint32_t tailOf (const clap_plugin_t* plugin)
{
    const auto* self = instance (plugin);
    return self != nullptr ? self->tail() : 0;
}
const clap_plugin_tail_t tailExtension{ tailOf };

bool hasHardRealtimeRequirement (const clap_plugin_t*)
{
    return false;
}
bool setRenderMode (const clap_plugin_t* plugin, std::int32_t mode)
{
    auto* self = instance (plugin);
    // An unknown mode is refused and leaves the current one in place.
    if (self == nullptr || (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE))
        return false;
    self->setOfflineRendering (mode == CLAP_RENDER_OFFLINE);
    return true;
}
const clap_plugin_render_t renderExtension{ hasHardRealtimeRequirement, setRenderMode };

// May be null, so the parameter functions below test the result and answer 0 or false.
ClapParameters* parametersOf (const clap_plugin_t* plugin)
{
    const auto* self = instance (plugin);
    return self != nullptr ? self->parameters() : nullptr;
}

std::uint32_t parameterCount (const clap_plugin_t* plugin)
{
    const auto* set = parametersOf (plugin);
    return set != nullptr ? set->count() : 0;
}

bool parameterInfo (const clap_plugin_t* plugin, std::uint32_t index, clap_param_info_t* info)
{
    const auto* set = parametersOf (plugin);
    return set != nullptr && info != nullptr && set->info (index, *info);
}

bool parameterValue (const clap_plugin_t* plugin, clap_id id, double* value)
{
    const auto* set = parametersOf (plugin);
    return set != nullptr && value != nullptr && set->value (id, *value);
}

bool parameterText (const clap_plugin_t* plugin, clap_id id, double value, char* text, std::uint32_t capacity)
{
    const auto* set = parametersOf (plugin);
    return set != nullptr && set->toText (id, value, text, capacity);
}

bool parameterFromText (const clap_plugin_t* plugin, clap_id id, const char* text, double* value)
{
    const auto* set = parametersOf (plugin);
    return set != nullptr && value != nullptr && set->fromText (id, text, *value);
}

void flushParameters (const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out)
{
    if (auto* self = instance (plugin))
        self->flush (in, out);
}

const clap_plugin_params_t paramsExtension{ parameterCount, parameterInfo,     parameterValue,
                                            parameterText,  parameterFromText, flushParameters };

bool saveState (const clap_plugin_t* plugin, const clap_ostream_t* stream)
{
    const auto* self = instance (plugin);
    return self != nullptr && stream != nullptr && withoutExceptions (false, [&] { return self->saveState (*stream); });
}

bool loadState (const clap_plugin_t* plugin, const clap_istream_t* stream)
{
    auto* self = instance (plugin);
    return self != nullptr && stream != nullptr && withoutExceptions (false, [&] { return self->loadState (*stream); });
}

const clap_plugin_state_t stateExtension{ saveState, loadState };

bool loadPresetFrom (const clap_plugin_t* plugin, std::uint32_t locationKind, const char* location, const char* loadKey)
{
    auto* self = instance (plugin);
    return self != nullptr &&
           withoutExceptions (false, [&] { return self->loadPreset (locationKind, location, loadKey); });
}

const clap_plugin_preset_load_t presetLoadExtension{ loadPresetFrom };

// A host's events in time order, as CLAP asks: one that comes early is taken
// where the call has got to, one past the call at its end.
struct EventCursor
{
    const clap_input_events_t* events;
    std::uint32_t count, next = 0;

    // A missing list, or one lacking either function, counts as empty, so the methods below never
    // call through a null pointer.
    explicit EventCursor (const clap_input_events_t* list) :
        events (list), count (list != nullptr && list->size != nullptr && list->get != nullptr ? list->size (list) : 0)
    {
    }

    // The next event's time, or `frames` when none is left.
    std::uint32_t nextTime (std::uint32_t frames) const noexcept
    {
        // Looks ahead without moving the cursor and skips null events. An event at 700 in a call
        // of 512 frames gives 512, which keeps a span from running past the buffers.
        for (auto i = next; i < count; ++i)
            if (const auto* event = events->get (events, i))
                return std::min (event->time, frames);
        return frames;
    }

    // Hands every event due by `time` to `apply`.
    template <typename Apply> void takeUntil (std::uint32_t time, Apply&& apply) noexcept
    {
        // Stops at the first later event and leaves the cursor on it, so the next call resumes
        // there. With events at 0, 64 and 64, time 0 takes the first and time 64 both others.
        for (; next < count; ++next)
        {
            const auto* event = events->get (events, next);
            if (event == nullptr)
                continue;
            if (event->time > time)
                break;
            apply (*event);
        }
    }
};
} // namespace

ClapPlugin* ClapPlugin::of (const clap_plugin_t* plugin) noexcept
{
    // The descriptor's address marks a plug-in as one of ours. It is compared before plugin_data
    // is cast, as another plug-in's data would be of an unrelated type.
    if (plugin == nullptr || plugin->desc != &descriptor())
        return nullptr;
    return static_cast<ClapPlugin*> (plugin->plugin_data);
}

const clap_plugin_t* ClapPlugin::create (const clap_host_t& host)
{
    // The object has no other owner: the host holds a pointer to its plugin member, and the
    // destroy callback deletes the whole object.
    auto* created = new ClapPlugin (host);
    return &created->plugin;
}

ClapPlugin::ClapPlugin (const clap_host_t& hostIn) : host (hostIn)
{
    // The descriptor and the back pointer must both be set, as every callback below finds its
    // object through them.
    plugin.desc = &descriptor();
    plugin.plugin_data = this;
    plugin.init = [] (const clap_plugin_t* p)
    {
        auto* self = instance (p);
        return self != nullptr && withoutExceptions (false, [self] { return self->init(); });
    };
    plugin.destroy = [] (const clap_plugin_t* p) { delete instance (p); };
    plugin.activate = [] (const clap_plugin_t* p, double rate, std::uint32_t minFrames, std::uint32_t maxFrames)
    {
        auto* self = instance (p);
        return self != nullptr &&
               withoutExceptions (false, [&] { return self->activate (rate, minFrames, maxFrames); });
    };
    plugin.deactivate = [] (const clap_plugin_t* p)
    {
        if (auto* self = instance (p))
            self->deactivate();
    };
    plugin.start_processing = [] (const clap_plugin_t* p)
    {
        auto* self = instance (p);
        return self != nullptr && self->startProcessing();
    };
    plugin.stop_processing = [] (const clap_plugin_t* p)
    {
        if (auto* self = instance (p))
            self->stopProcessing();
    };
    plugin.reset = [] (const clap_plugin_t* p)
    {
        if (auto* self = instance (p))
            self->reset();
    };
    plugin.process = [] (const clap_plugin_t* p, const clap_process_t* processData) -> clap_process_status
    {
        auto* self = instance (p);
        return self != nullptr && processData != nullptr ? self->process (*processData) : CLAP_PROCESS_ERROR;
    };
    plugin.get_extension = [] (const clap_plugin_t* p, const char* id) -> const void*
    {
        const auto* self = instance (p);
        return self != nullptr && id != nullptr ? self->extension (id) : nullptr;
    };
    plugin.on_main_thread = [] (const clap_plugin_t*) {};
}

ClapPlugin::~ClapPlugin()
{
    if (stage == Stage::processing)
        stopProcessing();
    if (stage == Stage::active)
        deactivate();
    // The editor window and the edit queue were built on the processor and the parameter set, so
    // they go before either.
    editorWindow.reset();
    edits.reset();
    // Only an instance that got past the created stage leaves the loop. When init cannot select
    // its ports it puts the stage back, since it has not joined yet.
    if (stage != Stage::created)
        loop->leave (plugin);
    // The processor goes while no other thread runs its timers; the
    // framework it was made with goes last.
    const auto lock = loop->lockWhenServedElsewhere();
    // The parameter set holds a reference to the processor and pointers to its parameters, so it
    // goes first.
    parameterSet.reset();
    processor.reset();
}

bool ClapPlugin::init()
{
    if (stage != Stage::created)
        return false;

    // The host's extensions are there from now on.
    threadCheck = hostExtension<clap_host_thread_check_t> (CLAP_EXT_THREAD_CHECK);
    // A check with only one of its two functions is treated as absent, so both can be called later
    // without a further test.
    if (threadCheck != nullptr && (threadCheck->is_main_thread == nullptr || threadCheck->is_audio_thread == nullptr))
        threadCheck = nullptr;
    if (! onMainThread())
        return false;

    // The framework takes the host's main thread, which calls init, as its
    // message thread, and the host's loop serves it from now on.
    framework = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    {
        const auto lock = loop->lockWhenServedElsewhere();
        // The framework's processor base class takes its wrapper type from this setting during
        // construction, so it is set just before the processor is made.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor.reset (createPluginFilter());
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }

    if (processor == nullptr)
        return false;
    // Null if the processor is of another class. The plug-in then never reports that it rests, and
    // the host keeps calling.
    productProcessor = dynamic_cast<const OstrelVeruriProcessor*> (processor.get());

    processor->enableAllBuses();
    parameterSet = std::make_unique<ClapParameters> (*processor);
    // Reserves the MIDI buffer's storage here, ahead of the audio calls that clear and pass it on.
    midi.ensureSize (2048);
    // selectPorts works only in the initialised stage, so the stage moves on before the call and
    // is put back if the call fails.
    stage = Stage::initialised;
    if (! selectPorts (portsConfigs[0].id))
    {
        stage = Stage::created;
        return false;
    }
    edits = std::make_unique<HostEdits> (*processor, *parameterSet, [this] { wakeHostForEdits(); });
    loop->join (plugin, host);
    return true;
}

bool ClapPlugin::onMainThread() const noexcept
{
    // Without the host's thread check there is nothing to ask, so every thread passes. The audio
    // thread's test works the same way.
    return threadCheck == nullptr || threadCheck->is_main_thread (&host);
}

bool ClapPlugin::onAudioThread() const noexcept
{
    return threadCheck == nullptr || threadCheck->is_audio_thread (&host);
}

void ClapPlugin::wakeHostForEdits()
{
    // A host that is processing collects them with its next call, unless it
    // let the plug-in rest; otherwise it is asked for a flush, which it then
    // serves with a process call or a flush, as it sees fit.
    if (stage == Stage::processing && ! resting)
        return;
    const auto* params = hostExtension<clap_host_params_t> (CLAP_EXT_PARAMS);
    if (params != nullptr && params->request_flush != nullptr)
        params->request_flush (&host);
}

bool ClapPlugin::guiApiSupported (const char* api, bool floating) const
{
    // Embedded in the platform's window system only, and on Linux only for
    // a host whose loop serves the framework's windows.
    return stage != Stage::created && api != nullptr && ! floating && std::strcmp (api, ClapGui::windowApi()) == 0 &&
           HostEventLoop::canBeDrivenBy (host);
}

bool ClapPlugin::createGui (const char* api, bool floating)
{
    if (editorWindow != nullptr || ! guiApiSupported (api, floating))
        return false;
    // Kept in a local until its editor is known to exist. On failure the window is destroyed on
    // return and editorWindow stays empty, so the host can try again.
    auto window = std::make_unique<ClapGui> (*processor, host, *parameterSet, guiScale);
    if (window->editor() == nullptr)
        return false;
    editorWindow = std::move (window);
    return true;
}

void ClapPlugin::destroyGui()
{
    editorWindow.reset();
}

bool ClapPlugin::setGuiScale (double scale)
{
    if (! std::isfinite (scale) || scale < 0.25 || scale > 8.0)
        return false;
    // Stored even when no window is open, since createGui hands the scale to the next one.
    guiScale = scale;
    if (editorWindow != nullptr)
        editorWindow->setScale (scale);
    return true;
}

bool ClapPlugin::activate (double rate, std::uint32_t minFrames, std::uint32_t maxFrames)
{
    if (! onMainThread())
        return false;
    // Rates a processor can run at, and a largest block of at least one
    // frame that an int holds.
    if (stage != Stage::initialised || ! std::isfinite (rate) || rate < 1000.0 || rate > 1.0e6 || maxFrames == 0 ||
        maxFrames > (std::uint32_t) std::numeric_limits<int>::max() || minFrames > maxFrames)
        return false;

    // The rate serves later to turn the tail's seconds into frames, and the block size is the
    // limit at which render splits its spans.
    sampleRate = rate;
    largestBlock = maxFrames;
    processor->setRateAndBufferSizeDetails (rate, (int) maxFrames);
    processor->prepareToPlay (rate, (int) maxFrames);
    // Set only after the processor has been prepared: if preparation throws, the stage stays
    // initialised and processing cannot start.
    stage = Stage::active;
    return true;
}

void ClapPlugin::deactivate()
{
    if (stage != Stage::active || ! onMainThread())
        return;
    // Resources are released while the stage is still active, and afterwards the plug-in is ready
    // for another activate or a new port configuration.
    processor->releaseResources();
    stage = Stage::initialised;
}

bool ClapPlugin::startProcessing()
{
    if (stage != Stage::active || ! onAudioThread())
        return false;
    // A fresh start counts as awake until the first process call decides otherwise. Until then an
    // edit waits for that call instead of asking for a flush.
    resting = false;
    stage = Stage::processing;
    return true;
}

void ClapPlugin::stopProcessing()
{
    if (stage == Stage::processing && onAudioThread())
        stage = Stage::active;
}

void ClapPlugin::reset()
{
    if (stage == Stage::active || stage == Stage::processing)
    {
        // The same lock that render takes around each block, so a reset cannot fall into the
        // middle of one.
        const juce::ScopedLock lock (processor->getCallbackLock());
        processor->reset();
    }
}

clap_process_status ClapPlugin::process (const clap_process_t& data) noexcept
{
    if (stage != Stage::processing || ! onAudioThread())
        return CLAP_PROCESS_ERROR;

    // The main input and output at the configuration's widths, in 32-bit samples.
    const auto usable = [] (const clap_audio_buffer_t* buffers, std::uint32_t count, std::uint32_t channels)
    {
        // More channels than the configuration needs are accepted, and the surplus is silenced
        // further down. Fewer channels, or a null pointer among the needed ones, fail the call
        // before anything is written.
        if (buffers == nullptr || count < 1 || buffers[0].data32 == nullptr || buffers[0].channel_count < channels)
            return false;
        for (std::uint32_t c = 0; c < channels; ++c)
            if (buffers[0].data32[c] == nullptr)
                return false;
        return true;
    };
    if (! usable (data.audio_inputs, data.audio_inputs_count, portsConfig->inputs) ||
        ! usable (data.audio_outputs, data.audio_outputs_count, portsConfig->outputs))
        return CLAP_PROCESS_ERROR;

    // The processor works on the output in place: the input is copied there,
    // and an output channel without an input starts silent.
    auto** in = data.audio_inputs[0].data32;
    auto** out = data.audio_outputs[0].data32;
    // Tells the host that no output channel is promised to be constant, whatever the mask held
    // before.
    data.audio_outputs[0].constant_mask = 0;
    // With one input and two outputs, channel 0 is copied and channel 1 cleared. Where the host
    // passes the same buffer for both sides there is nothing to copy, and memmove also copes with
    // buffers that partly overlap.
    for (std::uint32_t c = 0; c < data.audio_outputs[0].channel_count; ++c)
        if (c >= portsConfig->inputs || c >= portsConfig->outputs)
        {
            // Beyond the configuration's width the host's channels are silent.
            if (out[c] != nullptr)
                std::fill_n (out[c], data.frames_count, 0.0f);
        }
        else if (in[c] != out[c])
            std::memmove (out[c], in[c], data.frames_count * sizeof (float));

    // The call is cut where the host's events fall, each applied at its
    // sample offset; what comes after the last frame applies at the end.
    const auto frames = data.frames_count;
    const auto apply = [this] (const clap_event_header_t& event) { parameterSet->apply (event); };
    EventCursor events (data.in_events);
    // With 512 frames and events at 0 and 100, the first event applies, frames 0 to 99 are
    // rendered, the second applies, and frames 100 to 511 follow. The position + 1 makes each turn
    // advance, so the loop ends. A call of zero frames renders nothing and leaves its events to
    // the line after the loop.
    for (std::uint32_t position = 0; position < frames;)
    {
        events.takeUntil (position, apply);
        const auto end = std::max (position + 1, events.nextTime (frames));
        render (out, position, end - position);
        position = end;
    }
    events.takeUntil (std::numeric_limits<std::uint32_t>::max(), apply);
    // Delivered after all of the host's events and all rendering, once per call.
    edits->deliver (data.out_events);

    // Once the input has been silent long enough for the output to be
    // silent too, the host may stop calling until sound or an event comes.
    // An edit still queued (or queued since) keeps it awake for the next call.
    resting = productProcessor != nullptr && productProcessor->isResting() && ! edits->pending();
    return resting ? CLAP_PROCESS_CONTINUE_IF_NOT_QUIET : CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::render (float* const* out, std::uint32_t offset, std::uint32_t frames) noexcept
{
    // Longer spans than the host announced are served in parts of the
    // largest block prepared for.
    for (std::uint32_t done = 0; done < frames;)
    {
        // With a largest block of 512, a span of 1200 frames is served as 512, 512 and 176.
        const auto part = std::min (largestBlock, frames - done);
        // Room for two channels, so a port configuration must not have more than two outputs.
        float* channelsOfPart[2]{};
        const auto channels = portsConfig->outputs;
        for (std::uint32_t c = 0; c < channels; ++c)
            channelsOfPart[c] = out[c] + offset + done;

        // Refers to the host's memory without copying it, so the processor's result lands directly
        // in the output.
        juce::AudioBuffer<float> buffer (channelsOfPart, (int) channels, (int) part);
        // Emptied for each part, so nothing the processor left there returns as input to the next
        // one.
        midi.clear();
        const juce::ScopedLock lock (processor->getCallbackLock());
        // Read anew for each part. As spans are cut at events, a bypass event at frame 100
        // switches the path at frame 100.
        if (parameterSet->bypassed())
            processor->processBlockBypassed (buffer, midi);
        else
            processor->processBlock (buffer, midi);
        done += part;
    }
}

void ClapPlugin::flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept
{
    // Never at the same time as process, as CLAP rules; a host may flush
    // while processing is started but it is not calling process.
    if (parameterSet == nullptr || edits == nullptr)
        return;
    EventCursor cursor (in);
    // The largest possible time takes the whole list at once, since a flush has no frames to place
    // events on.
    cursor.takeUntil (std::numeric_limits<std::uint32_t>::max(),
                      [this] (const clap_event_header_t& event) { parameterSet->apply (event); });
    edits->deliver (out);
}

bool ClapPlugin::loadPreset (std::uint32_t locationKind, const char* location, const char* loadKey)
{
    // The current extension id is asked for first, then the compatibility id, so hosts that know
    // just one of them still hear the outcome.
    auto* presetLoad = hostExtension<clap_host_preset_load_t> (CLAP_EXT_PRESET_LOAD);
    if (presetLoad == nullptr)
        presetLoad = hostExtension<clap_host_preset_load_t> (CLAP_EXT_PRESET_LOAD_COMPAT);

    if (! onMainThread())
        return false;
    const auto lock = loop->lockWhenServedElsewhere();
    // The null test runs before the lambda, which dereferences both the processor and the
    // parameter set. The lambda also bounds the guard's life: the changes made while loading count
    // as the host's, and the mark is gone before the host is called below.
    const auto loaded = processor != nullptr && [&]
    {
        const ClapParameters::HostChange fromHost (*parameterSet, ClapParameters::HostChange::loading);
        return loadFactoryPreset (*processor, locationKind, location, loadKey);
    }();
    if (! loaded)
    {
        if (presetLoad != nullptr && presetLoad->on_error != nullptr)
            presetLoad->on_error (&host, locationKind, location, loadKey, 0, "No such factory preset");
        return false;
    }

    // The host shows the new values and knows which preset is loaded.
    if (const auto* params = hostExtension<clap_host_params_t> (CLAP_EXT_PARAMS);
        params != nullptr && params->rescan != nullptr)
        params->rescan (&host, CLAP_PARAM_RESCAN_VALUES);
    if (presetLoad != nullptr && presetLoad->loaded != nullptr)
        presetLoad->loaded (&host, locationKind, location, loadKey);
    return true;
}

bool ClapPlugin::saveState (const clap_ostream_t& stream) const
{
    // The bypass state is handed over separately, because it is kept in the parameter set and the
    // processor knows nothing of it.
    return processor != nullptr && onMainThread() &&
           writeWhole (stream, stateBytes (*processor, parameterSet->bypassed()));
}

bool ClapPlugin::loadState (const clap_istream_t& stream)
{
    if (processor == nullptr || ! onMainThread())
        return false;
    // The stream is read and parsed in full before the processor is touched, so a failed read or a
    // malformed state leaves the current sound as it was.
    const auto bytes = readWhole (stream);
    const auto parsed = bytes.has_value() ? parseState (bytes->getData(), bytes->getSize()) : std::nullopt;
    if (! parsed.has_value())
        return false;
    const auto lock = loop->lockWhenServedElsewhere();
    // Marks the changes that setStateInformation makes on this thread as the host's, so they are
    // not reported back as edits.
    const ClapParameters::HostChange fromHost (*parameterSet, ClapParameters::HostChange::loading);
    processor->setStateInformation (parsed->block.getData(), (int) parsed->block.getSize());
    // A state that carries no bypass value leaves the present one unchanged.
    if (parsed->bypass.has_value())
        parameterSet->setBypassed (*parsed->bypass);
    return true;
}

bool ClapPlugin::selectPorts (clap_id id)
{
    // Chosen while inactive, as CLAP asks, and only as the processor takes it.
    if (stage != Stage::initialised || ! onMainThread())
        return false;
    for (const auto& candidate : portsConfigs)
    {
        if (candidate.id != id)
            continue;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (candidate.inputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        layout.outputBuses.add (candidate.outputs == 1 ? juce::AudioChannelSet::mono()
                                                       : juce::AudioChannelSet::stereo());
        // On a refusal portsConfig still points at the configuration chosen before, so the ports
        // reported to the host keep matching the processor's buses.
        if (! processor->setBusesLayout (layout))
            return false;
        // Points into the table of configurations itself, which is why the loop takes its
        // candidates by reference.
        portsConfig = &candidate;
        return true;
    }
    return false;
}

const void* ClapPlugin::extension (const char* id) const
{
    // Ids are compared by content, as the host passes strings of its own. The answers are
    // addresses of constant tables shared by all instances, and an unknown id gives null.
    if (std::strcmp (id, CLAP_EXT_AUDIO_PORTS) == 0)
        return &audioPorts;
    if (std::strcmp (id, CLAP_EXT_AUDIO_PORTS_CONFIG) == 0)
        return &audioPortsConfig;
    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
        return &paramsExtension;
    if (std::strcmp (id, CLAP_EXT_STATE) == 0)
        return &stateExtension;
    // Both ids lead to one table, so a host that asks by the older name gets the same function.
    if (std::strcmp (id, CLAP_EXT_PRESET_LOAD) == 0 || std::strcmp (id, CLAP_EXT_PRESET_LOAD_COMPAT) == 0)
        return &presetLoadExtension;
    if (std::strcmp (id, CLAP_EXT_NOTE_PORTS) == 0)
        return &notePorts;
    if (std::strcmp (id, CLAP_EXT_LATENCY) == 0)
        return &latencyExtension;
    if (std::strcmp (id, CLAP_EXT_TAIL) == 0)
        return &tailExtension;
    if (std::strcmp (id, CLAP_EXT_RENDER) == 0)
        return &renderExtension;
    if (std::strcmp (id, CLAP_EXT_GUI) == 0)
        return &guiExtension;
#if JUCE_LINUX || JUCE_BSD
    if (std::strcmp (id, CLAP_EXT_POSIX_FD_SUPPORT) == 0)
        return &posixFdExtension;
    if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return &timerExtension;
#endif
    return nullptr;
}

std::uint32_t ClapPlugin::latency() const
{
    // The framework counts latency in a signed int; a negative one is reported as 0 rather than
    // wrapping to a huge unsigned number.
    return processor != nullptr ? (std::uint32_t) std::max (0, processor->getLatencySamples()) : 0;
}

std::uint32_t ClapPlugin::tail() const
{
    if (processor == nullptr || sampleRate <= 0.0)
        return 0;
    // CLAP's largest value stands for a tail without end.
    const auto frames = processor->getTailLengthSeconds() * sampleRate;
    // Written as a negation so that NaN, which fails every comparison, also ends here as no tail.
    if (! (frames > 0.0))
        return 0;
    // A tail of 2.5 seconds at 48000 Hz gives 120000 frames. An infinite tail fails the comparison
    // and becomes the largest value.
    return frames < (double) std::numeric_limits<std::uint32_t>::max() ? (std::uint32_t) std::lround (frames)
                                                                       : std::numeric_limits<std::uint32_t>::max();
}

void ClapPlugin::setOfflineRendering (bool offline)
{
    if (processor != nullptr)
        processor->setNonRealtime (offline);
}
} // namespace ostrel_clap
