/*
 * Loads a CLAP module's effect and runs it as one of the framework's plug-in instances. loadClap
 * creates and initialises the plug-in against a ClapHostSide and hands both to an Instance, which
 * drives it from activation to destruction. A parameter's value lives in PluginParameter::plain:
 * sets from the framework raise its pending flag and reach the plug-in as events, with the next
 * process call while it is active and by a flush otherwise, and the plug-in's own changes come
 * back through takeFromPlugin or refreshValues. What the plug-in asks of the host is noted by
 * ClapHostSide and met in serviceRequests.
 */
#include "ClapHostedPlugin.h"

#include "ClapEditor.h"
#include "ClapHostSide.h"
#include "ClapModule.h"

#include "clap/abi/Extensions.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace hosting
{
namespace
{
using namespace clap;

// Declared ahead for PluginParameter's reference to it; the parameter methods that call into it
// are defined below, once the class is complete.
class Instance;

// Above two channels the set is discrete, as a bare count names no speakers.
// isBusesLayoutSupported compares with the same sets, so a six-channel port matches six discrete
// channels and not a 5.1 layout.
juce::AudioChannelSet channelSetOf (std::uint32_t channels)
{
    return channels == 1   ? juce::AudioChannelSet::mono()
           : channels == 2 ? juce::AudioChannelSet::stereo()
                           : juce::AudioChannelSet::discreteChannels ((int) channels);
}

// The channel counts of the plug-in's main input and output (the first
// port flagged main, else the first port); 0 where it has none.
struct MainPorts
{
    std::uint32_t inputs = 0, outputs = 0;
};

// Called after the plug-in's init and before the Instance exists, because the framework's base
// class wants the buses in its constructor.
MainPorts mainPortsOf (const clap_plugin_t& plugin)
{
    MainPorts ports;
    const auto* audioPorts = static_cast<const clap_plugin_audio_ports_t*> (
        plugin.get_extension != nullptr ? plugin.get_extension (&plugin, CLAP_EXT_AUDIO_PORTS) : nullptr);
    if (audioPorts == nullptr || audioPorts->count == nullptr || audioPorts->get == nullptr)
        return ports;

    for (const auto isInput : { true, false })
    {
        std::optional<std::uint32_t> channels;
        for (std::uint32_t i = 0, count = audioPorts->count (&plugin, isInput); i < count; ++i)
        {
            clap_audio_port_info_t info{};
            if (! audioPorts->get (&plugin, i, isInput, &info))
                continue;
            // The first readable port is taken provisionally and a main one replaces it: with a
            // plain port of 2 channels followed by a main port of 6, the result is 6.
            if (! channels.has_value() || (info.flags & CLAP_AUDIO_PORT_IS_MAIN) != 0)
                channels = info.channel_count;
            if ((info.flags & CLAP_AUDIO_PORT_IS_MAIN) != 0)
                break;
        }
        (isInput ? ports.inputs : ports.outputs) = channels.value_or (0);
    }
    return ports;
}

// One of the plug-in's parameters as the framework's hosting shows it. The
// plug-in's own value is the plain one; the framework's normalised value
// maps the parameter's range onto 0 … 1 in a straight line, as a CLAP host
// knows no other mapping.
class PluginParameter final : public ClapParameter
{
    Instance& owner;

public:
    PluginParameter (Instance& ownerIn, const clap_param_info_t& info) :
        owner (ownerIn), id (info.id), cookie (info.cookie), flags (info.flags),
        name (juce::String::fromUTF8 (info.name)), minimum (info.min_value), maximum (info.max_value),
        defaultPlain (info.default_value), plain (info.default_value)
    {
    }

    const clap_id id;
    // The plug-in's own pointer, handed back untouched in the events so that it can find the
    // parameter without a search.
    void* const cookie;
    const std::uint32_t flags;
    const juce::String name;
    const double minimum, maximum, defaultPlain;

    // Atomic because the processing thread stores what the plug-in reports while other threads may
    // read it. Holds the default until refreshValues has asked the plug-in.
    std::atomic<double> plain;
    std::atomic<bool> pending{ false }; // set since it last reached the plug-in

    bool isStepped () const noexcept { return (flags & CLAP_PARAM_IS_STEPPED) != 0; }

    float normalisedOf (double value) const noexcept
    {
        // In a range of -60 to 12 the value -24 gives 36 / 72 = 0.5. An empty range gives 0
        // instead of dividing by zero.
        return maximum > minimum ? (float) juce::jlimit (0.0, 1.0, (value - minimum) / (maximum - minimum)) : 0.0f;
    }

    // The plain value a normalised one stands for. The current and default
    // values come back exactly, as a float between 0 and 1 cannot hold them.
    double plainFor (float normalised) const noexcept
    {
        // Compared as floats, so that a host writing back what getValue returned leaves the double
        // as it was instead of a rounded neighbour. The current value is tried before the default,
        // as both may share one float.
        if (const auto now = plain.load(); normalised == normalisedOf (now))
            return now;
        if (normalised == normalisedOf (defaultPlain))
            return defaultPlain;
        if (normalised <= 0.0f)
            return minimum;
        if (normalised >= 1.0f)
            return maximum;
        // For a stepped range of 0 to 3, a normalised 0.4 gives 1.2 and is rounded to 1.
        const auto value = minimum + (maximum - minimum) * (double) normalised;
        return isStepped() ? std::round (value) : value;
    }

    float getValue () const override { return normalisedOf (plain.load()); }
    void setValue (float normalised) override { setPlainValue (plainFor (normalised)); }
    void setPlainValue (double value) override;
    std::optional<double> plainValueForText (const juce::String& text) const override;

    float getDefaultValue () const override { return normalisedOf (defaultPlain); }
    juce::String getName (int maximumLength) const override { return name.substring (0, maximumLength); }
    // CLAP's parameter info has no field for a unit; if there is one, it comes within the text the
    // plug-in makes for a value.
    juce::String getLabel () const override { return {}; }
    juce::String getText (float normalised, int maximumLength) const override;

    float getValueForText (const juce::String& text) const override
    {
        // Text the plug-in cannot read gives the current value, so that a mistyped entry changes
        // nothing.
        const auto value = plainValueForText (text);
        return value.has_value() ? normalisedOf (*value) : getValue();
    }

    int getNumSteps () const override
    {
        // Both ends count: a stepped range of 0 to 3 has four steps.
        return isStepped() && maximum > minimum ? (int) (maximum - minimum) + 1
                                                : juce::AudioProcessor::getDefaultNumParameterSteps();
    }

    bool isDiscrete () const override { return isStepped(); }
    bool isBoolean () const override { return isStepped() && minimum == 0.0 && maximum == 1.0; }
    bool isAutomatable () const override { return (flags & CLAP_PARAM_IS_AUTOMATABLE) != 0; }
    // The plug-in's own id rather than the position in the list, so the name holds if the
    // parameters are listed in another order.
    juce::String getParameterID () const override { return juce::String (id); }
};

// Parameter values on their way into the plug-in: at the start of a process
// call, or through a flush. Sized once, so that processing allocates nothing.
class OutgoingValues
{
public:
    // Resizes rather than reserves, since add writes into entries that must already exist. The
    // instance asks for one entry per parameter and takePending adds a parameter at most once, so
    // the list does not run full.
    void reserve (size_t count) { events.resize (count); }

    void clear () noexcept { used = 0; }

    void add (const PluginParameter& parameter, double value) noexcept
    {
        if (used >= events.size())
            return;
        auto& event = events[used++];
        // Clearing the entry also sets the event's time to 0, which puts the change at the first
        // frame of the block.
        event = {};
        event.header.size = (std::uint32_t) sizeof (clap_event_param_value_t);
        event.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
        event.header.type = CLAP_EVENT_PARAM_VALUE;
        event.param_id = parameter.id;
        event.cookie = parameter.cookie;
        // In CLAP -1 matches everything: the value is for the parameter as a whole, not for one
        // note, port, channel or key.
        event.note_id = -1;
        event.port_index = event.channel = event.key = -1;
        event.value = value;
    }

    std::uint32_t size () const noexcept { return (std::uint32_t) used; }

    const clap_input_events_t* list () noexcept { return &input; }

private:
    std::vector<clap_event_param_value_t> events;
    size_t used = 0;
    // Keeps this object's address, so a copied or moved OutgoingValues would still point at the
    // old one; it stays a member of its Instance.
    clap_input_events_t input{ this,
                               [] (const clap_input_events_t* list)
                               { return static_cast<OutgoingValues*> (list->ctx)->size(); },
                               [] (const clap_input_events_t* list, std::uint32_t index) -> const clap_event_header_t*
                               {
                                   const auto& self = *static_cast<const OutgoingValues*> (list->ctx);
                                   return index < self.used ? &self.events[index].header : nullptr;
                               } };
};

// The plug-in's bytes as a clap_istream_t reads them, and a clap_ostream_t
// that keeps what the plug-in writes.
struct ReadStream
{
    explicit ReadStream (const juce::MemoryBlock& from) : bytes (from) {}

    // Referred to, not copied: the block must outlive the stream.
    const juce::MemoryBlock& bytes;
    size_t position = 0;
    clap_istream_t stream{ this,
                           [] (const clap_istream_t* s, void* buffer, std::uint64_t size) -> std::int64_t
                           {
                               auto& self = *static_cast<ReadStream*> (s->ctx);
                               if (buffer == nullptr)
                                   return -1;
                               // Near the end the plug-in gets fewer bytes than it asked for, and
                               // then 0, which is CLAP's sign for the end: with 10 bytes and the
                               // position at 8, a request for 4 yields 2. The position stops at
                               // the size, so the subtraction cannot wrap.
                               const auto count =
                                   (size_t) std::min<std::uint64_t> (size, self.bytes.getSize() - self.position);
                               std::memcpy (buffer, static_cast<const char*> (self.bytes.getData()) + self.position,
                                            count);
                               self.position += count;
                               return (std::int64_t) count;
                           } };
};

struct WriteStream
{
    juce::MemoryOutputStream bytes;
    clap_ostream_t stream{ this,
                           [] (const clap_ostream_t* s, const void* buffer, std::uint64_t size) -> std::int64_t
                           {
                               auto& self = *static_cast<WriteStream*> (s->ctx);
                               // A write is taken whole or answered with -1, CLAP's sign for an
                               // error; a single one above 2147483647 bytes is refused.
                               if (buffer == nullptr ||
                                   size > (std::uint64_t) std::numeric_limits<std::int32_t>::max() ||
                                   ! self.bytes.write (buffer, (size_t) size))
                                   return -1;
                               return (std::int64_t) size;
                           } };
};

// The state file's form, as the framework's VST3 hosting writes it: the
// component's state in base 64 inside this element (our VST3 controller
// saves no state of its own, so there is no second child).
constexpr const char* stateElement = "VST3PluginState";
constexpr const char* componentElement = "IComponent";

// Keeps the plug-in in one of three stages: inactive, active (after prepareToPlay) and processing
// (from the first block), where processing implies active. The two flags decide which calls may be
// made, as CLAP ties its functions to these stages. A non-empty failure silences processBlock
// until the next prepareToPlay.
class Instance final : public ClapPluginInstance, private juce::AsyncUpdater
{
public:
    // Members are initialised in the order they are declared, which matters here: name reads from
    // host, and extension() calls through plugin, so both must come first. The plug-in must
    // already be initialised, as its extensions are asked for at once.
    Instance (std::shared_ptr<ClapModule> moduleIn, std::unique_ptr<ClapHostSide> hostIn, const clap_plugin_t& pluginIn,
              MainPorts portsIn) :
        ClapPluginInstance (busesOf (portsIn)),
        module (std::move (moduleIn)), host (std::move (hostIn)), plugin (pluginIn), ports (portsIn),
        name (host->pluginName), params (extension<clap_plugin_params_t> (CLAP_EXT_PARAMS)),
        state (extension<clap_plugin_state_t> (CLAP_EXT_STATE)),
        render (extension<clap_plugin_render_t> (CLAP_EXT_RENDER)),
        latency (extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY)),
        tail (extension<clap_plugin_tail_t> (CLAP_EXT_TAIL)), gui (extension<clap_plugin_gui_t> (CLAP_EXT_GUI))
    {
        presetLoad = extension<clap_plugin_preset_load_t> (CLAP_EXT_PRESET_LOAD);
        if (presetLoad == nullptr)
            presetLoad = extension<clap_plugin_preset_load_t> (CLAP_EXT_PRESET_LOAD_COMPAT);

        // One missing function discards the whole extension, so that the code below need only test
        // params itself. The other extensions are tested function by function where they are used.
        if (params != nullptr &&
            (params->count == nullptr || params->get_info == nullptr || params->get_value == nullptr ||
             params->value_to_text == nullptr || params->text_to_value == nullptr || params->flush == nullptr))
            params = nullptr;

        for (std::uint32_t i = 0, count = params != nullptr ? params->count (&plugin) : 0; i < count; ++i)
        {
            clap_param_info_t info{};
            if (! params->get_info (&plugin, i, &info))
                continue;
            auto parameter = std::make_unique<PluginParameter> (*this, info);
            // A plain pointer for walking the list; addHostedParameter gives the object to the
            // framework's base class, which outlives this vector.
            parameters.push_back (parameter.get());
            if ((info.flags & CLAP_PARAM_IS_BYPASS) != 0 && bypass == nullptr)
                bypass = parameter.get();
            addHostedParameter (std::move (parameter));
        }
        // Must precede the first flush or process call, since add drops whatever finds no entry.
        outgoing.reserve (parameters.size());
        refreshValues();

        outputEvents.ctx = this;
        outputEvents.try_push = [] (const clap_output_events_t* list, const clap_event_header_t* event)
        {
            // True is returned for events that takeFromPlugin passes over as well; the plug-in is
            // not asked to send them again.
            static_cast<Instance*> (list->ctx)->takeFromPlugin (event);
            return true;
        };

        // Requests made during init found no updater to trigger and left only their flags, so they
        // are served directly once, after the parameters and lists they may touch are ready.
        host->wake = this;
        serviceRequests();
    }

    ~Instance() override
    {
        // The updater is withdrawn before the pending update is cancelled, or a late request could
        // trigger it again. The plug-in then leaves its stages in order and is destroyed in this
        // body, while module and host, being members, still exist: its code lies in the one and it
        // may call the other as it goes.
        host->wake = nullptr;
        cancelPendingUpdate();
        releaseResources();
        plugin.destroy (&plugin);
    }

    // The host side's view of a value set through the framework.
    void valueSet (PluginParameter& parameter)
    {
        // The new value is already in plain, so the flush finds it. While the plug-in is active
        // the flag waits for the next block, because flushing here would use the outgoing list
        // that processing fills.
        parameter.pending = true;
        if (! active)
            flushPending();
    }

    juce::String textOf (const PluginParameter& parameter, double value) const
    {
        char text[CLAP_NAME_SIZE]{};
        // The length is bounded by the buffer, so text filling all of it without a closing zero is
        // not read past its end. If the plug-in gives no text, the bare number stands in.
        if (params != nullptr && params->value_to_text (&plugin, parameter.id, value, text, sizeof (text)))
            return juce::String::fromUTF8 (text, (int) strnlen (text, sizeof (text)));
        return juce::String (value);
    }

    std::optional<double> plainOfText (const PluginParameter& parameter, const juce::String& text) const
    {
        double value = 0.0;
        if (params != nullptr && params->text_to_value (&plugin, parameter.id, text.toRawUTF8(), &value) &&
            std::isfinite (value))
            return value;
        return std::nullopt;
    }

    //==============================================================================
    const juce::String getName () const override { return name; }

    void fillInPluginDescription (juce::PluginDescription& description) const override
    {
        const auto& desc = *plugin.desc;
        const auto text = [] (const char* words) { return juce::String::fromUTF8 (words != nullptr ? words : ""); };
        // The descriptor's feature list ends with a null pointer. The features "audio-effect" and
        // "reverb" become "audio-effect|reverb"; isInstrument below looks for a whole entry, not a
        // part of a word.
        juce::StringArray features;
        if (desc.features != nullptr)
            for (auto* const* word = desc.features; *word != nullptr; ++word)
                features.add (juce::String::fromUTF8 (*word));

        description.name = getName();
        description.descriptiveName = text (desc.description);
        description.pluginFormatName = "CLAP";
        // CLAP has no category: the descriptor's features, by which hosts sort plug-ins.
        description.category = features.joinIntoString ("|");
        description.manufacturerName = text (desc.vendor);
        description.version = text (desc.version);
        description.fileOrIdentifier = module->file().getFullPathName();
        description.lastFileModTime = module->file().getLastModificationTime();
        // A hash of the CLAP id alone, so it stays the same when the file is moved or updated.
        description.uniqueId = description.deprecatedUid = text (desc.id).hashCode();
        description.isInstrument = features.contains ("instrument");
        description.numInputChannels = (int) ports.inputs;
        description.numOutputChannels = (int) ports.outputs;
    }

    juce::AudioProcessorParameter* getBypassParameter () const override { return bypass; }

    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        // The plug-in's own main ports; choosing among its configurations is left out.
        return layout.inputBuses.size() == (ports.inputs > 0 ? 1 : 0) &&
               layout.outputBuses.size() == (ports.outputs > 0 ? 1 : 0) &&
               (ports.inputs == 0 || layout.getMainInputChannelSet() == channelSetOf (ports.inputs)) &&
               (ports.outputs == 0 || layout.getMainOutputChannelSet() == channelSetOf (ports.outputs));
    }

    void setNonRealtime (bool offline) noexcept override
    {
        juce::AudioPluginInstance::setNonRealtime (offline);
        if (render != nullptr && render->set != nullptr)
            render->set (&plugin, offline ? CLAP_RENDER_OFFLINE : CLAP_RENDER_REALTIME);
    }

    void prepareToPlay (double sampleRate, int largestBlock) override
    {
        // CLAP allows activate only on an inactive plug-in, so an earlier preparation is undone
        // first. Clearing failure then gives a plug-in that failed before a new start.
        releaseResources();
        failure = {};
        setRateAndBufferSizeDetails (sampleRate, largestBlock);

        if (largestBlock < 1 || ! plugin.activate (&plugin, sampleRate, 1, (std::uint32_t) largestBlock))
        {
            const auto rate = juce::String (sampleRate, sampleRate == std::floor (sampleRate) ? 0 : 2);
            failure = "the CLAP plug-in " + getName() + " refused to activate at " + rate +
                      " Hz with blocks of up to " + juce::String (largestBlock) + " samples";
            return;
        }

        // Set only once activate has succeeded, so a refusal leaves the instance inactive and
        // processBlock silent.
        active = true;
        preparedBlock = largestBlock;
        steadyTime = 0;
        // The input copy is sized here and not touched until the next preparation, so its pointers
        // can be kept. The output pointers lead into the caller's buffer and are filled in for
        // each part.
        inputs.setSize ((int) ports.inputs, largestBlock);
        inputPointers.assign (ports.inputs, nullptr);
        for (std::uint32_t c = 0; c < ports.inputs; ++c)
            inputPointers[c] = inputs.getWritePointer ((int) c);
        outputPointers.assign (ports.outputs, nullptr);
        // Read after activation, as a CLAP plug-in's latency may depend on the rate and is settled
        // by then.
        if (latency != nullptr && latency->get != nullptr)
            setLatencySamples ((int) latency->get (&plugin));
    }

    // Also run by prepareToPlay and the destructor, in whatever stage the plug-in is: the flags
    // skip what was not begun. Processing must stop before deactivation, and active must be false
    // before the last two calls, since values still pending are then flushed and a flush request
    // held back during activity is met at last.
    void releaseResources () override
    {
        if (processing)
        {
            // Processing ends on the thread that did it, as CLAP asks.
            const ClapHostSide::AudioThreadScope audioThread;
            plugin.stop_processing (&plugin);
        }
        processing = false;
        if (active)
            plugin.deactivate (&plugin);
        active = false;
        flushPending();
        serviceRequests();
    }

    void reset () override
    {
        // CLAP permits reset only on an active plug-in, and counts it among the audio thread's
        // calls.
        if (active)
        {
            const ClapHostSide::AudioThreadScope audioThread;
            plugin.reset (&plugin);
        }
    }

    using ClapPluginInstance::processBlock; // the double-precision one, left as the framework has it

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        midi.clear();
        const auto numSamples = buffer.getNumSamples();

        // Too few channels would send processPart past the buffer's channel list. The instance
        // answers with silence; for a failure, refusal() tells why.
        if (! active || failure.isNotEmpty() || buffer.getNumChannels() < (int) std::max (ports.inputs, ports.outputs))
        {
            buffer.clear();
            return;
        }

        const ClapHostSide::AudioThreadScope audioThread;

        // Begun with the first block rather than in prepareToPlay, because CLAP wants
        // start_processing called on the audio thread. A refusal is kept in failure, so it is not
        // tried again block after block.
        if (! processing)
        {
            processing = plugin.start_processing (&plugin);
            if (! processing)
            {
                failure = "the CLAP plug-in " + getName() + " refused to start processing";
                buffer.clear();
                return;
            }
        }

        // A longer block than prepared for goes in parts of the prepared size.
        for (int offset = 0; offset < numSamples && failure.isEmpty(); offset += preparedBlock)
            processPart (buffer, offset, std::min (preparedBlock, numSamples - offset));

        // One failed part silences the whole block: of 1200 samples prepared for 512, the parts
        // are 512, 512 and 176, and an error in the second skips the third and clears the first.
        if (failure.isNotEmpty())
            buffer.clear();
    }

    double getTailLengthSeconds () const override
    {
        if (tail == nullptr || tail->get == nullptr || getSampleRate() <= 0.0)
            return 0.0;
        // CLAP's largest 32-bit count means a tail without end. Otherwise 24000 frames at 48000 Hz
        // are 0.5 seconds.
        const auto frames = tail->get (&plugin);
        return frames == std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<double>::infinity()
                                                                   : frames / getSampleRate();
    }

    bool acceptsMidi () const override { return false; }
    bool producesMidi () const override { return false; }
    juce::AudioProcessorEditor* createEditor () override
    {
        // Cleared first, so that editorRefusal speaks of this attempt only. The framework's caller
        // takes ownership of the editor.
        editorFailure.clear();
        return openClapEditor (*this, plugin, gui, *host, editorFailure).release();
    }

    bool hasEditor () const override { return clapEditorOffered (plugin, gui); }
    int getNumPrograms () override { return 1; }
    int getCurrentProgram () override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override
    {
        // The framework's call has no way to report an error, so a failed save shows as an empty
        // block; saveState itself gives the reason.
        if (saveState (destination).isNotEmpty())
            destination.reset();
    }

    void setStateInformation (const void* data, int size) override
    {
        restoreState (juce::MemoryBlock (data, (size_t) juce::jmax (0, size)));
    }

    //==============================================================================
    juce::String loadPreset (const ClapPreset& preset) override
    {
        if (presetLoad == nullptr || presetLoad->from_location == nullptr)
            return "the CLAP plug-in " + getName() + " loads no presets (it has no clap.preset-load)";

        // Emptied so that a message from an earlier preset is not given as the reason for this
        // one.
        host->presetError.clear();
        const auto loaded = presetLoad->from_location (&plugin, preset.locationKind,
                                                       preset.location ? preset.location->c_str() : nullptr,
                                                       preset.loadKey ? preset.loadKey->c_str() : nullptr);
        // Read even after a refusal, since the plug-in may have changed some values before giving
        // up.
        refreshValues();

        if (! loaded)
            return "the CLAP plug-in " + getName() + " did not load the preset '" + preset.name + "'" +
                   (host->presetError.isNotEmpty() ? ": " + host->presetError : juce::String());
        return {};
    }

    juce::String loadPluginState (const juce::MemoryBlock& bytes) override
    {
        if (state == nullptr || state->load == nullptr)
            return "the CLAP plug-in " + getName() + " takes no state (it has no clap.state)";

        // Lives for this call only; the plug-in must read all it wants before load returns.
        ReadStream stream (bytes);
        const auto taken = state->load (&plugin, &stream.stream);
        refreshValues();
        return taken ? juce::String() : "the CLAP plug-in " + getName() + " refused the state";
    }

    juce::String saveState (juce::MemoryBlock& destination) override
    {
        if (state == nullptr || state->save == nullptr)
            return "the CLAP plug-in " + getName() + " saves no state (it has no clap.state)";

        WriteStream stream;
        if (! state->save (&plugin, &stream.stream))
            return "the CLAP plug-in " + getName() + " did not save its state";

        // The destination is written only after the plug-in has saved in full. The base 64 is the
        // framework's own variant, with the byte count in front, which fromBase64Encoding reads
        // back in restoreState.
        juce::XmlElement element (stateElement);
        element.createNewChildElement (componentElement)
            ->addTextElement (stream.bytes.getMemoryBlock().toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary (element, destination);
        return {};
    }

    juce::String restoreState (const juce::MemoryBlock& saved) override
    {
        const auto element = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        const auto* component = element != nullptr && element->hasTagName (stateElement)
                                    ? element->getChildByName (componentElement)
                                    : nullptr;
        juce::MemoryBlock bytes;

        // Data that is not the framework's XML, has another root element, lacks the component or
        // does not decode ends here, before the plug-in has been called.
        if (component == nullptr || ! bytes.fromBase64Encoding (component->getAllSubText()))
            return "the state holds no plug-in state for the CLAP plug-in " + getName();

        return loadPluginState (bytes);
    }

    juce::String refusal () const override { return failure; }
    juce::String editorRefusal () const override { return editorFailure; }

private:
    // Static because it runs for the base class's constructor, before the members exist; hence the
    // ports come as an argument.
    static BusesProperties busesOf (MainPorts ports)
    {
        BusesProperties buses;
        if (ports.inputs > 0)
            buses = buses.withInput ("Input", channelSetOf (ports.inputs), true);
        if (ports.outputs > 0)
            buses = buses.withOutput ("Output", channelSetOf (ports.outputs), true);
        return buses;
    }

    // The caller must name the type that belongs to the id: the plug-in returns an untyped pointer
    // and nothing checks the match.
    template <typename Extension> const Extension* extension (const char* id) const
    {
        return plugin.get_extension != nullptr ? static_cast<const Extension*> (plugin.get_extension (&plugin, id))
                                               : nullptr;
    }

    void processPart (juce::AudioBuffer<float>& buffer, int offset, int frames) noexcept
    {
        // The framework passes input and output in the same channels, so the input is copied
        // aside, or the plug-in would overwrite what it has yet to read. frames is at most
        // preparedBlock, the size of the copy.
        for (int c = 0; c < (int) ports.inputs; ++c)
            inputs.copyFrom (c, 0, buffer, c, offset, frames);
        for (std::uint32_t c = 0; c < ports.outputs; ++c)
            outputPointers[c] = buffer.getWritePointer ((int) c, offset);

        clap_audio_buffer_t input{ inputPointers.data(), nullptr, ports.inputs, 0, 0 };
        clap_audio_buffer_t output{ outputPointers.data(), nullptr, ports.outputs, 0, 0 };

        // The list is rebuilt for each part, and taking a value lowers its flag, so a change goes
        // out with one part and is not repeated in the next.
        outgoing.clear();
        takePending();

        clap_process_t data{};
        data.steady_time = steadyTime;
        data.frames_count = (std::uint32_t) frames;
        data.audio_inputs = ports.inputs > 0 ? &input : nullptr;
        data.audio_inputs_count = ports.inputs > 0 ? 1 : 0;
        data.audio_outputs = ports.outputs > 0 ? &output : nullptr;
        data.audio_outputs_count = ports.outputs > 0 ? 1 : 0;
        data.in_events = outgoing.list();
        data.out_events = &outputEvents;

        // Other statuses, a wish to sleep among them, are not acted on: the plug-in is called for
        // the next block all the same.
        if (plugin.process (&plugin, &data) == CLAP_PROCESS_ERROR)
            failure = "the CLAP plug-in " + getName() + " failed to process a block";
        // Counts the frames handed over since prepareToPlay: parts of 512 start at 0, 512 and
        // 1024.
        steadyTime += frames;
    }

    // Each parameter set since it last reached the plug-in, with its latest value.
    void takePending () noexcept
    {
        // The flag is lowered before the value is read. A set arriving in between raises it again
        // and is at worst sent twice; read the other way round, its flag could be lowered with the
        // old value already taken, and the new one lost.
        for (auto* parameter : parameters)
            if (parameter->pending.exchange (false))
                outgoing.add (*parameter, parameter->plain.load());
    }

    // Outside processing, on the main thread, as CLAP has an inactive
    // plug-in take values.
    void flushPending ()
    {
        // Shares the outgoing list with processing, so active must be false here, as both callers
        // see to. With nothing pending the plug-in is not called.
        outgoing.clear();
        takePending();
        if (params != nullptr && outgoing.size() > 0)
            params->flush (&plugin, outgoing.list(), &outputEvents);
    }

    // A value the plug-in reports, from a process call or a flush.
    void takeFromPlugin (const clap_event_header_t* event) noexcept
    {
        // The size is checked before the cast, so that an event too short to hold a value is not
        // read past its end.
        if (event == nullptr || event->space_id != CLAP_CORE_EVENT_SPACE_ID || event->type != CLAP_EVENT_PARAM_VALUE ||
            event->size < sizeof (clap_event_param_value_t))
            return;
        const auto& change = *reinterpret_cast<const clap_event_param_value_t*> (event);
        // Only plain is stored and pending stays as it was: the plug-in's own change is not sent
        // back to it, and an unknown id is passed over.
        for (auto* parameter : parameters)
            if (parameter->id == change.param_id && std::isfinite (change.value))
                parameter->plain = change.value;
    }

    // The plug-in's values as it holds them now, after a state or preset it
    // took, or when it asks the host to read them again.
    void refreshValues ()
    {
        if (params == nullptr)
            return;
        for (auto* parameter : parameters)
        {
            double value = 0.0;
            // Lowered so that a value set before the state or preset came in is not sent
            // afterwards over what was just loaded. If the plug-in gives no finite value, the
            // former one stays.
            parameter->pending = false;
            if (params->get_value (&plugin, parameter->id, &value) && std::isfinite (value))
                parameter->plain = value;
        }
    }

    // What the plug-in asked of the main thread.
    void serviceRequests ()
    {
        // The flag is lowered before the call, so a request made within on_main_thread is kept for
        // another pass. A rescan asked for there is met by the next step.
        if (host->callbackRequested.exchange (false) && plugin.on_main_thread != nullptr)
            plugin.on_main_thread (&plugin);
        if (host->rescanRequested.exchange (false))
            refreshValues();
        // The upper half is the width and the cast keeps the lower half, the height. With no
        // editor open the size is taken and dropped.
        if (const auto size = host->resizeRequested.exchange (0); size != 0 && host->resizeEditor != nullptr)
            host->resizeEditor ((std::uint32_t) (size >> 32), (std::uint32_t) size);
        // Asked while active, a flush comes with the next process call.
        if (! active && params != nullptr && host->flushRequested.exchange (false))
        {
            // Unlike flushPending this calls the plug-in with an empty list too, since it may have
            // asked in order to report values of its own. While active the condition stops before
            // the exchange, so the flag remains set.
            outgoing.clear();
            takePending();
            params->flush (&plugin, outgoing.list(), &outputEvents);
        }
    }

    void handleAsyncUpdate () override { serviceRequests(); }

    // The module outlives the plug-in it made, the host side too.
    const std::shared_ptr<ClapModule> module;
    const std::unique_ptr<ClapHostSide> host;
    // Owned although held by reference: the destructor destroys it.
    const clap_plugin_t& plugin;
    const MainPorts ports;
    const juce::String name;
    const clap_plugin_params_t* params;
    const clap_plugin_state_t* state;
    const clap_plugin_render_t* render;
    const clap_plugin_latency_t* latency;
    const clap_plugin_tail_t* tail;
    const clap_plugin_gui_t* gui;
    const clap_plugin_preset_load_t* presetLoad = nullptr;

    std::vector<PluginParameter*> parameters;
    PluginParameter* bypass = nullptr;
    OutgoingValues outgoing;
    clap_output_events_t outputEvents{};

    bool active = false, processing = false;
    int preparedBlock = 0;
    std::int64_t steadyTime = 0;
    juce::AudioBuffer<float> inputs;
    std::vector<float*> inputPointers, outputPointers;
    juce::String failure;
    juce::String editorFailure; // why the last editor asked for did not open
};

void PluginParameter::setPlainValue (double value)
{
    // NaN and infinity are turned away before the clamp, which could not put a NaN in range. The
    // value is stored before the owner is told, as valueSet may send it at once: in a stepped
    // range of 0 to 3, 2.6 goes out as 3.
    if (! std::isfinite (value))
        return;
    value = juce::jlimit (minimum, maximum, value);
    plain = isStepped() ? std::round (value) : value;
    owner.valueSet (*this);
}

std::optional<double> PluginParameter::plainValueForText (const juce::String& text) const
{
    return owner.plainOfText (*this, text);
}

juce::String PluginParameter::getText (float normalised, int maximumLength) const
{
    return owner.textOf (*this, plainFor (normalised)).substring (0, maximumLength);
}
} // namespace

// Opens the module, picks its effect, creates the plug-in and initialises it, in that order,
// returning a null instance and a reason at the first step that fails. The rate and block size go
// unused, as activation waits for prepareToPlay. On the early returns the host side goes before
// the module, in reverse order of declaration.
LoadedPlugin loadClap (const juce::File& file, double, int)
{
    juce::String error;
    auto module = ClapModule::open (file, error);
    if (module == nullptr)
        return { nullptr, error };

    const auto* descriptor = module->effect (error);
    if (descriptor == nullptr)
        return { nullptr, error };

    const auto* factory = static_cast<const clap_plugin_factory_t*> (module->factory (CLAP_PLUGIN_FACTORY_ID));
    const auto name = juce::String::fromUTF8 (descriptor->name != nullptr ? descriptor->name : descriptor->id);
    // On the heap because the plug-in keeps the address of its clap_host_t, which must hold when
    // ownership passes to the Instance.
    auto host = std::make_unique<ClapHostSide> (name);
    const auto* plugin = factory->create_plugin (factory, &host->host, descriptor->id);

    if (plugin == nullptr)
        return { nullptr, "the CLAP module " + file.getFullPathName() + " did not create its plug-in " +
                              juce::String::fromUTF8 (descriptor->id) };

    // Its init may register descriptors and timers already.
    host->loop.serve (*plugin);

    // init stands last in the condition, so it is called only on a plug-in with all the functions
    // the Instance uses untested. destroy may be the one found missing, hence the test before
    // calling it.
    if (plugin->desc == nullptr || plugin->init == nullptr || plugin->destroy == nullptr ||
        plugin->activate == nullptr || plugin->deactivate == nullptr || plugin->start_processing == nullptr ||
        plugin->stop_processing == nullptr || plugin->reset == nullptr || plugin->process == nullptr ||
        ! plugin->init (plugin))
    {
        if (plugin->destroy != nullptr)
            plugin->destroy (plugin);
        return { nullptr, "the CLAP plug-in " + name + " refused to initialise" };
    }

    // From here the Instance's destructor is what destroys the plug-in.
    return { std::make_unique<Instance> (std::move (module), std::move (host), *plugin, mainPortsOf (*plugin)), {} };
}
} // namespace hosting
