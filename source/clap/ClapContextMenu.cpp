#include "clap/ClapContextMenu.h"

#include <vector>

namespace ostrel_clap
{
using namespace clap;

namespace
{
// What a host's builder adds, as a menu whose items perform the host's
// actions; submenus nest as the host opens and closes them.
class MenuBuilder
{
public:
    MenuBuilder (const clap_host_t& hostIn, const clap_host_context_menu_t& menusIn,
                 clap_context_menu_target_t targetIn, std::weak_ptr<const bool> aliveIn) :
        host (hostIn),
        menus (menusIn), target (targetIn), alive (std::move (aliveIn))
    {
        builder.ctx = this;
        builder.add_item = [] (const clap_context_menu_builder_t* b, std::uint32_t kind, const void* data)
        { return b != nullptr && static_cast<MenuBuilder*> (b->ctx)->add (kind, data); };
        builder.supports = [] (const clap_context_menu_builder_t*, std::uint32_t kind)
        { return kind <= HostContextMenus::title; };
        levels.push_back ({});
    }

    const clap_context_menu_builder_t* get () const noexcept { return &builder; }

    // The whole menu, with any submenu the host left open closed.
    juce::PopupMenu finish ()
    {
        while (levels.size() > 1)
            closeSubmenu();
        return levels.front().menu;
    }

private:
    struct Level
    {
        juce::PopupMenu menu;
        juce::String label;
        bool enabled = true;
    };

    bool add (std::uint32_t kind, const void* data)
    {
        auto& menu = levels.back().menu;
        switch (kind)
        {
        case HostContextMenus::entry:
        {
            const auto* item = static_cast<const clap_context_menu_entry_t*> (data);
            if (item == nullptr)
                return false;
            menu.addItem (textOf (item->label), item->is_enabled, false, perform (item->action_id));
            return true;
        }
        case HostContextMenus::checkEntry:
        {
            const auto* item = static_cast<const clap_context_menu_check_entry_t*> (data);
            if (item == nullptr)
                return false;
            menu.addItem (textOf (item->label), item->is_enabled, item->is_checked, perform (item->action_id));
            return true;
        }
        case HostContextMenus::separator:
            menu.addSeparator();
            return true;
        case HostContextMenus::beginSubmenu:
        {
            const auto* item = static_cast<const clap_context_menu_submenu_t*> (data);
            if (item == nullptr)
                return false;
            levels.push_back ({ {}, textOf (item->label), item->is_enabled });
            return true;
        }
        case HostContextMenus::endSubmenu:
            if (levels.size() < 2)
                return false;
            closeSubmenu();
            return true;
        case HostContextMenus::title:
        {
            const auto* item = static_cast<const clap_context_menu_item_title_t*> (data);
            if (item == nullptr)
                return false;
            menu.addSectionHeader (textOf (item->title));
            return true;
        }
        default:
            return false;
        }
    }

    void closeSubmenu ()
    {
        auto level = std::move (levels.back());
        levels.pop_back();
        levels.back().menu.addSubMenu (level.label, level.menu, level.enabled);
    }

    std::function<void()> perform (clap_id action) const
    {
        return [hostPointer = &host, menusPointer = &menus, target = target, action, alive = alive]
        {
            if (! alive.expired() && menusPointer->perform != nullptr)
                menusPointer->perform (hostPointer, &target, action);
        };
    }

    static juce::String textOf (const char* text)
    {
        return text != nullptr ? juce::String::fromUTF8 (text) : juce::String();
    }

    const clap_host_t& host;
    const clap_host_context_menu_t& menus;
    const clap_context_menu_target_t target;
    const std::weak_ptr<const bool> alive;
    clap_context_menu_builder_t builder{};
    std::vector<Level> levels;
};

class HostMenu final : public juce::HostProvidedContextMenu
{
public:
    HostMenu (const clap_host_t& hostIn, const clap_host_context_menu_t& menusIn, clap_context_menu_target_t targetIn,
              juce::PopupMenu itemsIn) :
        host (hostIn),
        menus (menusIn), target (targetIn), items (std::move (itemsIn))
    {
    }

    juce::PopupMenu getEquivalentPopupMenu () const override { return items; }

    void showNativeMenu (juce::Point<int> position) const override
    {
        // The host's own menu where it can show one, else its items in ours.
        if (menus.can_popup != nullptr && menus.popup != nullptr && menus.can_popup (&host) &&
            menus.popup (&host, &target, 0, position.x, position.y))
            return;
        auto menu = items;
        menu.showMenuAsync (juce::PopupMenu::Options());
    }

private:
    const clap_host_t& host;
    const clap_host_context_menu_t& menus;
    const clap_context_menu_target_t target;
    const juce::PopupMenu items;
};

const clap_host_context_menu_t* contextMenusOf (const clap_host_t& host)
{
    if (host.get_extension == nullptr)
        return nullptr;
    for (const auto* id : { CLAP_EXT_CONTEXT_MENU, CLAP_EXT_CONTEXT_MENU_COMPAT })
        if (const auto* menus = static_cast<const clap_host_context_menu_t*> (host.get_extension (&host, id));
            menus != nullptr && menus->populate != nullptr)
            return menus;
    return nullptr;
}
} // namespace

HostContextMenus::HostContextMenus (const clap_host_t& hostIn, const ClapParameters& parametersIn) :
    host (hostIn), menus (contextMenusOf (hostIn)), parameters (parametersIn)
{
}

std::unique_ptr<juce::HostProvidedContextMenu>
HostContextMenus::getContextMenuForParameter (const juce::AudioProcessorParameter* parameter) const
{
    clap_id id = CLAP_INVALID_ID;
    if (menus == nullptr || parameter == nullptr || ! parameters.hostIdOf (*parameter, id))
        return {};

    const clap_context_menu_target_t target{ CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, id };
    MenuBuilder builder (host, *menus, target, alive);
    if (! menus->populate (&host, &target, builder.get()))
        return {};
    return std::make_unique<HostMenu> (host, *menus, target, builder.finish());
}
} // namespace ostrel_clap
