#include "ClapEditor.h"

namespace hosting
{
using namespace clap;

namespace
{
juce::String nameOf (const juce::AudioProcessor& owner)
{
    return "the CLAP plug-in " + owner.getName();
}
} // namespace

#if JUCE_LINUX || JUCE_BSD

namespace
{
bool hasEveryCall (const clap_plugin_gui_t& gui)
{
    return gui.is_api_supported != nullptr && gui.create != nullptr && gui.destroy != nullptr &&
           gui.set_scale != nullptr && gui.get_size != nullptr && gui.set_parent != nullptr && gui.show != nullptr &&
           gui.hide != nullptr;
}

// The plug-in draws into its own X window, which it makes a child of the
// window an XEmbedComponent holds, as the framework embeds a VST3 editor.
// The host counts logical pixels; the plug-in, on X11, physical ones.
class EmbeddedEditor final : public juce::AudioProcessorEditor
{
public:
    EmbeddedEditor (juce::AudioProcessor& ownerIn, const clap_plugin_t& pluginIn, const clap_plugin_gui_t& guiIn,
                    ClapHostSide& hostIn) :
        juce::AudioProcessorEditor (ownerIn),
        plugin (pluginIn), gui (guiIn), host (hostIn)
    {
        setOpaque (true);
        addAndMakeVisible (embedded);
        host.resizeEditor = [this] (std::uint32_t width, std::uint32_t height) { return fit (width, height); };
    }

    ~EmbeddedEditor() override
    {
        host.resizeEditor = nullptr;
        if (shown)
            gui.hide (&plugin);
        // The plug-in's window leaves ours before it is destroyed.
        embedded.removeClient();
        gui.destroy (&plugin);
        processor.editorBeingDeleted (this);
    }

    // Sizes the editor and gives the plug-in our window; an error line, or
    // an empty string.
    juce::String attach ()
    {
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            platformScale = display->scale;
        // The plug-in may work the scale out for itself and say no.
        gui.set_scale (&plugin, platformScale);

        std::uint32_t width = 0, height = 0;
        if (! gui.get_size (&plugin, &width, &height) || ! fit (width, height))
            return nameOf (processor) + " gave no size for its editor";

        clap_window_t parent{};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = embedded.getHostWindowID();
        if (parent.x11 == 0 || ! gui.set_parent (&plugin, &parent))
            return nameOf (processor) + " did not take the window for its editor";

        shown = gui.show (&plugin);
        if (! shown)
            return nameOf (processor) + " did not show its editor";

        // A new display's scale comes later, not from inside the peer's change.
        scaleNotifier = std::make_unique<juce::NativeScaleFactorNotifier> (
            this, [safe = SafePointer<EmbeddedEditor> (this)] (float scale)
            { juce::MessageManager::callAsync ([safe, scale] { platformScaleChanged (safe, scale); }); });
        return {};
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void resized () override
    {
        embedded.setBounds (getLocalBounds());
        embedded.updateEmbeddedBounds();
    }

private:
    // The size the plug-in asks for, in its physical pixels.
    bool fit (std::uint32_t width, std::uint32_t height)
    {
        const auto perPixel = platformScale * getDesktopScaleFactor();
        if (width == 0 || height == 0 || ! (perPixel > 0.0))
            return false;
        setSize (juce::jmax (1, juce::roundToInt (width / perPixel)),
                 juce::jmax (1, juce::roundToInt (height / perPixel)));
        return true;
    }

    static void platformScaleChanged (const SafePointer<EmbeddedEditor>& editor, double scale)
    {
        auto* self = editor.getComponent();
        if (self == nullptr || scale == self->platformScale || ! (scale > 0.0))
            return;
        self->platformScale = scale;
        self->gui.set_scale (&self->plugin, scale);
        std::uint32_t width = 0, height = 0;
        if (self->gui.get_size (&self->plugin, &width, &height))
            self->fit (width, height);
    }

    const clap_plugin_t& plugin;
    const clap_plugin_gui_t& gui;
    ClapHostSide& host;
    juce::XEmbedComponent embedded{ true, false };
    std::unique_ptr<juce::NativeScaleFactorNotifier> scaleNotifier;
    double platformScale = 1.0;
    bool shown = false;
};
} // namespace

bool clapEditorOffered (const clap_plugin_t& plugin, const clap_plugin_gui_t* gui)
{
    return gui != nullptr && hasEveryCall (*gui) && gui->is_api_supported (&plugin, CLAP_WINDOW_API_X11, false);
}

std::unique_ptr<juce::AudioProcessorEditor> openClapEditor (juce::AudioProcessor& owner, const clap_plugin_t& plugin,
                                                            const clap_plugin_gui_t* gui, ClapHostSide& host,
                                                            juce::String& error)
{
    if (! clapEditorOffered (plugin, gui))
    {
        error = nameOf (owner) + " has no editor this host can embed (clap.gui in an X11 window)";
        return nullptr;
    }

    if (! gui->create (&plugin, CLAP_WINDOW_API_X11, false))
    {
        error = nameOf (owner) + " did not create its editor";
        return nullptr;
    }

    auto editor = std::make_unique<EmbeddedEditor> (owner, plugin, *gui, host);
    error = editor->attach();
    if (error.isNotEmpty())
        return nullptr;
    return editor;
}

#else

// The editor is shown on Linux only; Windows would embed in a window
// handle instead, which --screenshot cannot read there yet.
bool clapEditorOffered (const clap_plugin_t&, const clap_plugin_gui_t*)
{
    return false;
}

std::unique_ptr<juce::AudioProcessorEditor> openClapEditor (juce::AudioProcessor& owner, const clap_plugin_t&,
                                                            const clap_plugin_gui_t*, ClapHostSide&,
                                                            juce::String& error)
{
    error = nameOf (owner) + "'s editor is shown on Linux only";
    return nullptr;
}

#endif
} // namespace hosting
