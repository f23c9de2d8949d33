// The editor's menus as a VST3 host meets them, through the raw interfaces
// and real mouse and key events through the X server: the host's own items
// for a parameter (IComponentHandler3) after a separator in the control's
// menu, a host that offers none, a typed value, and the zoom reaching the
// host as a resize of the view.
#include "EditorHost.h"

#include <pluginterfaces/vst/ivstcontextmenu.h>

#include "BufferStream.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{
using namespace editor_host;

// The rate knob's dial, and a place in the header where no control is.
constexpr int rateX = 490, rateY = 356;
constexpr int headerX = 300, headerY = 20;

// The host's menu of a parameter: one item whose target records its tag.
// It counts its references, so a test sees whether the plug-in released them.
class HostMenu final : public Vst::IContextMenu, public Vst::IContextMenuTarget
{
public:
    static constexpr int32 tag = 4711;

    explicit HostMenu (std::atomic<int>& chosenTag) : chosen (chosenTag) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown_iid) || FUnknownPrivate::iidEqual (iid, Vst::IContextMenu_iid))
            *obj = static_cast<Vst::IContextMenu*> (this);
        else if (FUnknownPrivate::iidEqual (iid, Vst::IContextMenuTarget_iid))
            *obj = static_cast<Vst::IContextMenuTarget*> (this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    uint32 PLUGIN_API addRef () override { return uint32 (++references); }
    uint32 PLUGIN_API release () override { return uint32 (--references); }

    // "Host Automation", then an item that comes without a target.
    int32 PLUGIN_API getItemCount () override { return 2; }
    tresult PLUGIN_API getItem (int32 index, Item& item, Vst::IContextMenuTarget** target) override
    {
        if (index != 0 && index != 1)
            return kInvalidArgument;
        item = {};
        const std::u16string name = index == 0 ? u"Host Automation" : u"Host Note";
        std::copy (name.begin(), name.end(), item.name);
        item.tag = index == 0 ? tag : tag + 1;
        if (target != nullptr)
            *target = index == 0 ? this : nullptr;
        return kResultOk;
    }
    tresult PLUGIN_API addItem (const Item&, Vst::IContextMenuTarget*) override { return kNotImplemented; }
    tresult PLUGIN_API removeItem (const Item&, Vst::IContextMenuTarget*) override { return kNotImplemented; }
    tresult PLUGIN_API popup (UCoord, UCoord) override { return kNotImplemented; }

    tresult PLUGIN_API executeMenuItem (int32 chosenItem) override
    {
        chosen = chosenItem;
        return kResultOk;
    }

    std::atomic<int> references{ 1 }; // the one createContextMenu hands over

private:
    std::atomic<int>& chosen;
};

// A component handler that passes edits on to the recorder and answers
// IComponentHandler3 with its menu, or with none.
class MenuHost final : public Vst::IComponentHandler, public Vst::IComponentHandler3
{
public:
    MenuHost (Vst::IComponentHandler& edits, bool offersMenus) : recorder (edits), withMenus (offersMenus) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, FUnknown_iid) ||
            FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler_iid))
            *obj = static_cast<Vst::IComponentHandler*> (this);
        else if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler3_iid))
            *obj = static_cast<Vst::IComponentHandler3*> (this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    uint32 PLUGIN_API addRef () override { return 1; }
    uint32 PLUGIN_API release () override { return 1; }

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override { return recorder.beginEdit (id); }
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue v) override
    {
        return recorder.performEdit (id, v);
    }
    tresult PLUGIN_API endEdit (Vst::ParamID id) override { return recorder.endEdit (id); }
    tresult PLUGIN_API restartComponent (int32 flags) override { return recorder.restartComponent (flags); }

    Vst::IContextMenu* PLUGIN_API createContextMenu (IPlugView*, const Vst::ParamID* id) override
    {
        ++asked;
        askedFor = id != nullptr ? int64_t (*id) : -1;
        if (! withMenus)
            return nullptr;
        menus.push_back (std::make_unique<HostMenu> (chosenTag));
        return menus.back().get();
    }

    std::vector<std::unique_ptr<HostMenu>> menus;
    std::atomic<int> chosenTag{ 0 };
    int asked = 0;
    int64_t askedFor = -2;

private:
    Vst::IComponentHandler& recorder;
    const bool withMenus;
};

class EditorMenus : public EditorHost
{
protected:
    void SetUp () override {}

    void openFor (bool hostOffersMenus)
    {
        offersMenus = hostOffersMenus;
        EditorHost::SetUp();
    }

    Vst::IComponentHandler* componentHandler () override
    {
        host = std::make_unique<MenuHost> (*recorder, offersMenus);
        return host.get();
    }

    void rightClickAt (int x, int y) { clickAt (x, y, 3); }

    // Waits until the host has been asked for its menu.
    bool waitForMenuRequest ()
    {
        for (int turn = 0; turn < 100 && host->asked == 0; ++turn)
            frame->runFor (20ms);
        frame->runFor (150ms);
        return host->asked > 0;
    }

    void type (const char* text)
    {
        for (const auto* c = text; *c != 0; ++c)
        {
            const char symbol[2] = { *c, 0 };
            press (*c == '.' ? XK_period : XStringToKeysym (symbol));
        }
    }

    std::string modulePath () const override { return unmended ? OSTREL_UNMENDED_VST3_MODULE : OSTREL_VST3_MODULE; }

    std::unique_ptr<MenuHost> host;
    bool offersMenus = false;
    bool unmended = false;
};
} // namespace

TEST_F (EditorMenus, theHostsItemsFollowASeparatorInTheControlsMenuAndCallTheHost)
{
    openFor (true);
    if (HasFatalFailure())
        return;

    rightClickAt (rateX, rateY);
    ASSERT_TRUE (waitForMenuRequest());
    EXPECT_EQ (host->askedFor, int64_t (vstId ("rate")));
    EXPECT_EQ (recorder->edits(), 0) << "the right click starts no drag";

    // From the end of the menu up: the host's items are the last ones. The
    // last has no target: choosing it does nothing.
    press (XK_Up);
    press (XK_Return);
    frame->runFor (200ms);
    EXPECT_EQ (host->chosenTag.load(), 0);

    rightClickAt (rateX, rateY);
    press (XK_Up);
    press (XK_Up);
    press (XK_Return);
    for (int turn = 0; turn < 100 && host->chosenTag == 0; ++turn)
        frame->runFor (20ms);
    EXPECT_EQ (host->chosenTag.load(), HostMenu::tag);

    // The plug-in kept no reference to the host's menus.
    frame->runFor (200ms);
    for (const auto& menu : host->menus)
        EXPECT_EQ (menu->references.load(), 0);
    EXPECT_EQ (recorder->faults(), 0);
}

TEST_F (EditorMenus, aHostWithoutAMenuGivesTheControlsOwnMenuAndATypedValueReachesTheHost)
{
    openFor (false);
    if (HasFatalFailure())
        return;

    rightClickAt (rateX, rateY);
    ASSERT_TRUE (waitForMenuRequest());
    forgetEdits();

    // The first item, "Enter value…": a field holding the keyboard.
    press (XK_Down);
    press (XK_Return);
    frame->runFor (200ms);
    type ("2.5");
    press (XK_Return);
    const auto got = received ("rate");
    // Rate's travel puts 0.7 Hz at its middle: position = ((v - 0.05) / 3.95) ^ skew.
    const auto skew = std::log (0.5) / std::log ((0.7 - 0.05) / 3.95);
    EXPECT_NEAR (got.value, std::pow ((2.5 - 0.05) / 3.95, skew), 1.0e-4);
    EXPECT_EQ (got.gestures, 1);

    // The menu's last item is its own: no host items were added after it.
    rightClickAt (rateX, rateY);
    press (XK_Up);
    press (XK_Return);
    const auto reset = received ("rate");
    EXPECT_NEAR (reset.value, std::pow ((0.5 - 0.05) / 3.95, skew), 1.0e-4) << "Reset to default";
    EXPECT_EQ (reset.gestures, 1);
    EXPECT_EQ (recorder->unpaired(), 0);
}

// The component chunk of a .vstpreset file, found through its list of
// chunks (all numbers little-endian): empty when there is none.
std::vector<char> componentChunkOf (const std::vector<char>& file)
{
    auto number = [&file] (size_t at, size_t size)
    {
        uint64_t value = 0;
        for (size_t i = 0; i < size && at + i < file.size(); ++i)
            value |= uint64_t (uint8_t (file[at + i])) << (8 * i);
        return value;
    };
    if (file.size() < 48 || std::string (file.data(), 4) != "VST3")
        return {};
    const auto list = number (40, 8);
    if (list + 8 > file.size() || std::string (file.data() + list, 4) != "List")
        return {};
    for (uint64_t i = 0, count = number (list + 4, 4); i < count; ++i)
    {
        const auto entry = list + 8 + i * 20;
        const auto offset = number (entry + 4, 8), size = number (entry + 12, 8);
        if (entry + 20 <= file.size() && std::string (file.data() + entry, 4) == "Comp" && offset + size <= file.size())
            return { file.begin() + long (offset), file.begin() + long (offset + size) };
    }
    return {};
}

// Save preset… in the editor's menu, a name typed, Return: the file lands
// where VST3 hosts look, and another instance of the module loads it, as a
// host's browser does, to the saved settings.
TEST_F (EditorMenus, aPresetSavedInTheEditorLoadsIntoAnotherInstance)
{
    const auto home = std::filesystem::path (std::getenv ("HOME"));
    const auto file = home / ".vst3/presets/Tamrow Audio/Ostrel Veruri/typed keys.vstpreset";
    std::filesystem::remove (file);
    openFor (false);
    if (HasFatalFailure())
        return;

    rightClickAt (rateX, rateY);
    ASSERT_TRUE (waitForMenuRequest());
    press (XK_Down);
    press (XK_Return);
    frame->runFor (200ms);
    type ("2.5");
    press (XK_Return);

    // The editor's menu: Save preset… is its fourth item.
    clickAt (headerX, headerY);
    press (XK_F10, true);
    for (int i = 0; i < 4; ++i)
        press (XK_Down);
    press (XK_Return);
    frame->runFor (200ms);
    type ("typed");
    press (XK_space);
    type ("keys");
    press (XK_Return);
    frame->runFor (300ms);

    std::ifstream in (file, std::ios::binary);
    std::string found;
    if (std::filesystem::is_directory (file.parent_path()))
        for (const auto& entry : std::filesystem::directory_iterator (file.parent_path()))
            found += entry.path().filename().string() + "; ";
    ASSERT_TRUE (in.good()) << file << " (the folder holds: " << found << ")";
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    const auto component = componentChunkOf (bytes);
    ASSERT_FALSE (component.empty());

    HostedModule other;
    ASSERT_EQ (other.load (OSTREL_VST3_MODULE), "");
    module_host::BufferStream forComponent (component), forController (component);
    ASSERT_EQ (other.component->setState (&forComponent), kResultOk);
    other.controller->setComponentState (&forController);
    const auto skew = std::log (0.5) / std::log ((0.7 - 0.05) / 3.95);
    EXPECT_NEAR (other.controller->getParamNormalized (vstId ("rate")), std::pow ((2.5 - 0.05) / 3.95, skew), 1.0e-4);
    EXPECT_NEAR (other.controller->getParamNormalized (vstId ("depth")), 0.5, 1.0e-6);
    std::filesystem::remove (file);
}

// The framework as installed wraps a null menu and calls through it: the
// editor's right click crashes in a host that offers no menu.
TEST_F (EditorMenus, theUnmendedWrapperCrashesWhereAHostOffersNoMenu)
{
    if (std::string (OSTREL_UNMENDED_VST3_MODULE).empty())
        GTEST_SKIP() << "the installed framework needs no mend here";
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_DEATH (
        {
            unmended = true;
            openFor (false);
            rightClickAt (rateX, rateY);
            frame->runFor (500ms);
        },
        "");
}

TEST_F (EditorMenus, aZoomReachesTheHostAsAResizeThatItsLaterResizesKeep)
{
    openFor (false);
    if (HasFatalFailure())
        return;

    // The editor's menu from the keyboard: Zoom is the ninth item, 125 % the third in it.
    clickAt (headerX, headerY);
    press (XK_F10, true);
    for (int i = 0; i < 9; ++i)
        press (XK_Down);
    press (XK_Right);
    press (XK_Down);
    press (XK_Down);
    press (XK_Return);
    frame->runFor (600ms);

    ViewRect size;
    ASSERT_EQ (view->getSize (&size), kResultOk);
    EXPECT_EQ (size.getWidth(), 1245);
    EXPECT_EQ (size.getHeight(), 713);
    XWindowAttributes attributes;
    ASSERT_NE (XGetWindowAttributes (display, editorWindow(), &attributes), 0);
    EXPECT_EQ (attributes.width, 1245);
    EXPECT_EQ (attributes.height, 713);

    // A host that sets the size again later, as hosts do, keeps it.
    for (int i = 0; i < 3; ++i)
    {
        ViewRect again = size;
        ASSERT_EQ (view->onSize (&again), kResultTrue);
        frame->runFor (100ms);
        ViewRect now;
        ASSERT_EQ (view->getSize (&now), kResultOk);
        EXPECT_EQ (now.getWidth(), 1245);
        EXPECT_EQ (now.getHeight(), 713);
    }
}

// The framework as installed keeps a reference to every menu a host hands
// over: the check above fails on it. (CTest runs each test in a process of
// its own; the two modules share their exported names, so run by hand this
// one goes alone.)
TEST_F (EditorMenus, theUnmendedWrapperLeaksTheHostsMenus)
{
    if (std::string (OSTREL_UNMENDED_VST3_MODULE).empty())
        GTEST_SKIP() << "the installed framework needs no mend here";
    unmended = true;
    openFor (true);
    if (HasFatalFailure())
        return;

    rightClickAt (rateX, rateY);
    ASSERT_TRUE (waitForMenuRequest());
    press (XK_Escape);
    frame->runFor (200ms);
    ASSERT_FALSE (host->menus.empty());
    EXPECT_EQ (host->menus.front()->references.load(), 1);
}
