// A CLAP host's own items for a parameter, as the editor's control menu
// receives them: built from what the host's clap.context-menu adds, each
// item performing the host's action for that parameter.
#include "clap/ClapContextMenu.h"
#include "clap/ClapParameters.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace clap;
using Kinds = ostrel_clap::HostContextMenus;

// Flattens a menu into one string per item, so a whole tree can be compared with a list of
// expected lines. Each level of nesting adds two spaces, and the marks stand for state: "# " a
// section header, "> " a submenu, "[x] " a tick, "(off) " a disabled item.
juce::StringArray describe (const juce::PopupMenu& menu, const juce::String& indent = {})
{
    juce::StringArray lines;
    // The iterator stays on one level here; submenus are entered by the recursive call below,
    // which is what lets the indent grow with depth.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.add (indent + "---");
        else if (item.isSectionHeader)
            lines.add (indent + "# " + item.text);
        else if (item.subMenu != nullptr)
        {
            lines.add (indent + (item.isEnabled ? "> " : "(off) > ") + item.text);
            lines.addArray (describe (*item.subMenu, indent + "  "));
        }
        else
            lines.add (indent + (item.isTicked ? "[x] " : "") + (item.isEnabled ? "" : "(off) ") + item.text);
    }
    return lines;
}

// Stands in for a user's click: runs the action of the first item with this text and returns false
// if there is none. An item without an action is passed over even when its text matches.
bool choose (const juce::PopupMenu& menu, const juce::String& text)
{
    // The second argument makes the iterator descend into submenus, so "LFO 1" is found inside
    // "Modulate".
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (const auto& item = it.getItem(); item.text == text && item.action != nullptr)
        {
            item.action();
            return true;
        }
    return false;
}

// A host whose menu for a parameter is whatever the test's `fill` adds.
struct MenuHost
{
    MenuHost()
    {
        // The callbacks are plain function pointers and can capture nothing, so they get back to
        // this object through host_data. The pointer is fixed at construction, so a copied or
        // moved MenuHost would still lead to the old one.
        host.host_data = this;
        host.get_extension = [] (const clap_host_t* h, const char* id) -> const void*
        {
            auto& self = *static_cast<MenuHost*> (h->host_data);
            return self.offers && std::strcmp (id, CLAP_EXT_CONTEXT_MENU) == 0 ? &self.menus : nullptr;
        };
    }

    static MenuHost& of (const clap_host_t* h) { return *static_cast<MenuHost*> (h->host_data); }

    // The braces zero the struct; the constructor then sets just host_data and get_extension, so
    // the other callbacks stay null.
    clap_host_t host{};
    bool offers = true, canPopup = false;
    std::function<bool (const clap_context_menu_builder_t&)> fill;
    std::vector<clap_context_menu_target_t> populated;
    struct Performed
    {
        clap_context_menu_target_t target;
        clap_id action;
    };
    std::vector<Performed> performed;
    std::vector<std::pair<int, int>> popups;

    // Filled by position, in the order populate, perform, can_popup, popup. Each callback records
    // its arguments or answers from the flags above.
    clap_host_context_menu_t menus{
        [] (const clap_host_t* h, const clap_context_menu_target_t* target, const clap_context_menu_builder_t* builder)
        {
            auto& self = of (h);
            // The target is copied before `fill` runs, so a request the host then declines is
            // recorded too. With no `fill` set the host reports success and adds nothing.
            self.populated.push_back (*target);
            return self.fill ? self.fill (*builder) : true;
        },
        [] (const clap_host_t* h, const clap_context_menu_target_t* target, clap_id action)
        {
            of (h).performed.push_back ({ *target, action });
            return true;
        },
        [] (const clap_host_t* h) { return of (h).canPopup; },
        [] (const clap_host_t* h, const clap_context_menu_target_t*, std::int32_t, std::int32_t x, std::int32_t y)
        {
            of (h).popups.emplace_back (x, y);
            return true;
        },
    };
};

// The entry is a local that is gone once this returns, so the builder has to take what it needs
// from it during add_item.
bool addEntry (const clap_context_menu_builder_t& b, const char* label, clap_id action, bool enabled = true)
{
    const clap_context_menu_entry_t entry{ label, enabled, action };
    return b.add_item (&b, Kinds::entry, &entry);
}

// GoogleTest builds a new fixture for each test, so the host's records start empty. `parameters`
// is constructed from `processor` and must stay declared after it.
class HostContextMenusTest : public ::testing::Test
{
protected:
    juce::AudioProcessorParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }

    // Gives the id the host knows the parameter by, to compare with the targets it was sent. A
    // failed lookup fails the test but still returns CLAP_INVALID_ID.
    clap_id hostId (const char* id)
    {
        clap_id found = CLAP_INVALID_ID;
        EXPECT_TRUE (parameters.hostIdOf (parameter (id), found));
        return found;
    }

    OstrelVeruriProcessor processor;
    ostrel_clap::ClapParameters parameters{ processor };
    MenuHost host;
};

TEST_F (HostContextMenusTest, theHostsItemsBecomeAMenuWhoseItemsPerformItsActions)
{
    host.fill = [] (const clap_context_menu_builder_t& b)
    {
        const clap_context_menu_item_title_t title{ "Mix", true };
        const clap_context_menu_check_entry_t learn{ "Learn MIDI", true, true, 12 };
        const clap_context_menu_submenu_t modulate{ "Modulate", true };
        const clap_context_menu_submenu_t locked{ "Locked", false };
        // The && chain stops at the first refused item and makes `fill` return false, so one
        // refusal makes the host decline the menu.
        return b.add_item (&b, Kinds::title, &title) && addEntry (b, "Show automation", 11) &&
               b.add_item (&b, Kinds::checkEntry, &learn) && b.add_item (&b, Kinds::separator, nullptr) &&
               b.add_item (&b, Kinds::beginSubmenu, &modulate) && addEntry (b, "LFO 1", 13) &&
               b.add_item (&b, Kinds::beginSubmenu, &locked) && addEntry (b, "Inside", 15) &&
               b.add_item (&b, Kinds::endSubmenu, nullptr) && b.add_item (&b, Kinds::endSubmenu, nullptr) &&
               addEntry (b, "Unavailable", 14, false);
    };
    const ostrel_clap::HostContextMenus menus (host.host, parameters);
    const auto menu = menus.getContextMenuForParameter (&parameter ("mix"));
    ASSERT_NE (menu, nullptr);

    const auto items = menu->getEquivalentPopupMenu();
    // "Inside" sits two submenus deep, hence four spaces. It carries no "(off)" of its own: the
    // disabled state belongs to its parent "Locked".
    const juce::StringArray expected{
        "# Mix",      "Show automation",  "[x] Learn MIDI", "---", "> Modulate", "  LFO 1", "  (off) > Locked",
        "    Inside", "(off) Unavailable"
    };
    EXPECT_EQ (describe (items), expected);
    // Fetching the menu and converting it to a PopupMenu together ask the host once.
    ASSERT_EQ (host.populated.size(), 1u);
    EXPECT_EQ (host.populated[0].kind, CLAP_CONTEXT_MENU_TARGET_KIND_PARAM);
    EXPECT_EQ (host.populated[0].id, hostId ("mix"));

    ASSERT_TRUE (choose (items, "LFO 1"));
    ASSERT_TRUE (choose (items, "Learn MIDI"));
    ASSERT_EQ (host.performed.size(), 2u);
    EXPECT_EQ (host.performed[0].action, 13u);
    EXPECT_EQ (host.performed[1].action, 12u);
    // Every action must carry the target the menu was built for, whether the item was at the top
    // level or in a submenu.
    for (const auto& performed : host.performed)
    {
        EXPECT_EQ (performed.target.kind, CLAP_CONTEXT_MENU_TARGET_KIND_PARAM);
        EXPECT_EQ (performed.target.id, hostId ("mix"));
    }
}

TEST_F (HostContextMenusTest, whatTheBuilderCannotTakeIsRefusedAndTheRestKept)
{
    host.fill = [] (const clap_context_menu_builder_t& b)
    {
        // Kinds the builder knows, and no more; an item without its data,
        // an end without a beginning and an unknown kind are refused.
        for (std::uint32_t kind = Kinds::entry; kind <= Kinds::title; ++kind)
            EXPECT_TRUE (b.supports (&b, kind));
        // One past the last kind in the loop, to pin the upper end of the range.
        EXPECT_FALSE (b.supports (&b, Kinds::title + 1));
        EXPECT_FALSE (b.add_item (&b, Kinds::entry, nullptr));
        EXPECT_FALSE (b.add_item (&b, Kinds::endSubmenu, nullptr));
        EXPECT_FALSE (b.add_item (&b, 99, nullptr));
        // A submenu the host leaves open is closed for it.
        const clap_context_menu_submenu_t open{ "Open", true };
        return addEntry (b, "Before", 1) && b.add_item (&b, Kinds::beginSubmenu, &open) && addEntry (b, "Inside", 2);
    };
    const ostrel_clap::HostContextMenus menus (host.host, parameters);
    const auto menu = menus.getContextMenuForParameter (&parameter ("rate"));
    ASSERT_NE (menu, nullptr);
    // The refused calls leave no trace, and "Open" still appears with its content although its end
    // never came.
    const juce::StringArray expected{ "Before", "> Open", "  Inside" };
    EXPECT_EQ (describe (menu->getEquivalentPopupMenu()), expected);
}

TEST_F (HostContextMenusTest, noMenuWithoutAHostMenuOrForAParameterThatIsNotTheHosts)
{
    // Belongs to no processor, so `parameters` has no host id for it.
    juce::AudioParameterFloat stranger (juce::ParameterID{ "stranger", 1 }, "Stranger", 0.0f, 1.0f, 0.5f);
    {
        const ostrel_clap::HostContextMenus menus (host.host, parameters);
        EXPECT_EQ (menus.getContextMenuForParameter (&stranger), nullptr);
        EXPECT_EQ (menus.getContextMenuForParameter (nullptr), nullptr);
        // Neither request got as far as the host: an unknown or null parameter is turned away
        // first.
        EXPECT_TRUE (host.populated.empty());
    }
    {
        host.fill = [] (const clap_context_menu_builder_t&) { return false; };
        const ostrel_clap::HostContextMenus menus (host.host, parameters);
        EXPECT_EQ (menus.getContextMenuForParameter (&parameter ("mix")), nullptr) << "the host declined";
    }
    // Cleared before the next object is constructed, so the extension is absent whether it is
    // looked up then or on request.
    host.offers = false;
    const ostrel_clap::HostContextMenus menus (host.host, parameters);
    EXPECT_EQ (menus.getContextMenuForParameter (&parameter ("mix")), nullptr);
}

TEST_F (HostContextMenusTest, theHostShowsItsOwnMenuWhereItCan)
{
    host.fill = [] (const clap_context_menu_builder_t& b) { return addEntry (b, "Show automation", 11); };
    host.canPopup = true;
    const ostrel_clap::HostContextMenus menus (host.host, parameters);
    const auto menu = menus.getContextMenuForParameter (&parameter ("depth"));
    ASSERT_NE (menu, nullptr);
    // The position has to reach the host's popup callback unchanged, as x 120 and y 80.
    menu->showNativeMenu ({ 120, 80 });
    ASSERT_EQ (host.popups.size(), 1u);
    EXPECT_EQ (host.popups[0], std::make_pair (120, 80));
}
} // namespace
