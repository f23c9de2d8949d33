#include "clap/ClapGui.h"

#include <cmath>
#include <cstring>

namespace ostrel_clap
{
using namespace clap;

namespace
{
const clap_host_gui_t* guiOf (const clap_host_t& host)
{
    return host.get_extension != nullptr
               ? static_cast<const clap_host_gui_t*> (host.get_extension (&host, CLAP_EXT_GUI))
               : nullptr;
}

// The host counts physical pixels; the framework's desktop scale (1 unless
// the user set one) stands between them and the editor's.
std::uint32_t toHost (int logical)
{
    return (std::uint32_t) juce::jmax (
        1, juce::roundToInt ((float) logical * juce::Desktop::getInstance().getGlobalScaleFactor()));
}
} // namespace

// The component the host's window holds: the editor, at its scaled size.
class ClapGui::Frame final : public juce::Component
{
public:
    Frame (juce::AudioProcessor& processor, const clap_host_t& hostIn, juce::AudioProcessorEditorHostContext& context,
           double scale) :
        host (hostIn),
        hostGui (guiOf (hostIn))
    {
        setOpaque (true);
        pluginEditor.reset (processor.createEditorIfNeeded());
        if (pluginEditor == nullptr)
            return;
        pluginEditor->setHostContext (&context);
        pluginEditor->setScaleFactor ((float) scale);
        addAndMakeVisible (*pluginEditor);
        pluginEditor->setTopLeftPosition (0, 0);
        fitEditor();
    }

    ~Frame() override
    {
        if (pluginEditor != nullptr)
            pluginEditor->setHostContext (nullptr);
        // The editor goes first, telling the processor as it does.
        pluginEditor.reset();
    }

    juce::AudioProcessorEditor* editor () const noexcept { return pluginEditor.get(); }

    juce::Rectangle<int> editorArea () const
    {
        return pluginEditor != nullptr ? getLocalArea (pluginEditor.get(), pluginEditor->getLocalBounds())
                                       : juce::Rectangle<int>();
    }

    void setScale (double scale)
    {
        // The host asks the size after setting the scale: no request back.
        const juce::ScopedValueSetter<bool> fromHost (followingHost, true);
        if (pluginEditor != nullptr)
            pluginEditor->setScaleFactor ((float) scale);
        fitEditor();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

private:
    // A zoom or a new scale changes the editor's transform, so its area here.
    void childBoundsChanged (juce::Component*) override { fitEditor(); }

    void fitEditor ()
    {
        const auto area = editorArea();
        if (area.isEmpty() || area == getLocalBounds())
            return;
        setSize (area.getWidth(), area.getHeight());
        // Only a change of the user's (a zoom in the editor's menu) once the
        // editor is in the host's window; before that the host asks.
        if (isOnDesktop() && ! followingHost && hostGui != nullptr && hostGui->request_resize != nullptr)
            hostGui->request_resize (&host, toHost (area.getWidth()), toHost (area.getHeight()));
    }

    const clap_host_t& host;
    const clap_host_gui_t* hostGui;
    std::unique_ptr<juce::AudioProcessorEditor> pluginEditor;
    bool followingHost = false;
};

const char* ClapGui::windowApi() noexcept
{
#if JUCE_WINDOWS
    return CLAP_WINDOW_API_WIN32;
#else
    return CLAP_WINDOW_API_X11;
#endif
}

ClapGui::ClapGui (juce::AudioProcessor& processor, const clap_host_t& host, const ClapParameters& parameters,
                  double scale) :
    contextMenus (host, parameters),
    frame (std::make_unique<Frame> (processor, host, contextMenus, scale))
{
}

ClapGui::~ClapGui()
{
    if (frame != nullptr && frame->isOnDesktop())
        frame->removeFromDesktop();
    frame.reset();
}

juce::AudioProcessorEditor* ClapGui::editor() const noexcept
{
    return frame->editor();
}

void ClapGui::setScale (double scale)
{
    // X11 and Win32 count physical pixels, so the host's scale is the one
    // the editor draws at.
    frame->setScale (scale);
}

bool ClapGui::size (std::uint32_t& width, std::uint32_t& height) const
{
    const auto area = frame->editorArea();
    if (area.isEmpty())
        return false;
    width = toHost (area.getWidth());
    height = toHost (area.getHeight());
    return true;
}

bool ClapGui::setSize (std::uint32_t width, std::uint32_t height) const
{
    // A fixed size: only the size it has is taken.
    std::uint32_t ownWidth = 0, ownHeight = 0;
    return size (ownWidth, ownHeight) && width == ownWidth && height == ownHeight;
}

bool ClapGui::setParent (const clap_window_t& window)
{
    if (window.api == nullptr || std::strcmp (window.api, windowApi()) != 0 || window.ptr == nullptr ||
        frame->editor() == nullptr)
        return false;
#if JUCE_WINDOWS
    void* native = window.win32;
#else
    void* native = reinterpret_cast<void*> ((juce::pointer_sized_uint) window.x11);
#endif
    if (frame->isOnDesktop())
        frame->removeFromDesktop();
    frame->addToDesktop (0, native);
    frame->setVisible (true);
    return frame->isOnDesktop();
}

bool ClapGui::show()
{
    frame->setVisible (true);
    return true;
}

bool ClapGui::hide()
{
    frame->setVisible (false);
    return true;
}
} // namespace ostrel_clap
