/*
 * Builds the menus from the processor's state at the moment they are asked for, shows them
 * asynchronously and carries out the chosen items, some of them through overlays laid over the
 * editor. The keyboard's holder is recorded before a menu or overlay takes the focus and gets it
 * back once the interaction ends. An overlay being closed moves to a retired list and is deleted
 * by a later message, since its own callback may still be running. Posted callbacks share the
 * alive flag, which the destructor clears, and test it before touching this object.
 */
#include "menus/EditorMenus.h"

#include "dsp/engine/EngineKernels.h"
#include "editor/PluginEditor.h"
#include "editor/ZoomSetting.h"
#include "presets/ParameterSnapshot.h"
#include "processor/PluginProcessor.h"
#include "processor/TypedValue.h"

namespace
{
// Rounds to a whole percentage: 0.75 gives "75 %" and 1.25 gives "125 %".
juce::String zoomText (float zoom)
{
    return juce::String (juce::roundToInt (zoom * 100.0f)) + " %";
}
} // namespace

EditorMenus::EditorMenus (OstrelVeruriEditor& editorToServe, OstrelVeruriProcessor& processorToServe) :
    openInSystem ([] (const juce::File& file) { return file.startAsProcess(); }), editor (editorToServe),
    processor (processorToServe)
{
}

// The flag is cleared first. Pending callbacks hold their own share of it, so they can still read
// false after this object has gone.
EditorMenus::~EditorMenus()
{
    *alive = false;
    // A menu shown as the editor's child must go before the editor does. The
    // framework closes every menu of the module at once (another instance's
    // too), so only when one of ours is open.
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
}

//==============================================================================
juce::PopupMenu EditorMenus::guarded (juce::PopupMenu menu) const
{
    // A chosen item's action comes as a message; the host may have closed
    // the editor (or deleted the processor) before it arrives.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (auto& item = it.getItem(); item.action != nullptr)
            item.action = [alive = alive, action = std::move (item.action)]
            {
                // The captured this, parameter or library reference inside the action is used only
                // after this test.
                if (*alive)
                    action();
            };
    // The iterator above descends into submenus, so their items are wrapped too and a submenu
    // needs no guarding of its own.
    return menu;
}

juce::PopupMenu EditorMenus::makeControlMenu (const Control& control)
{
    juce::PopupMenu menu;
    auto* parameter = control.parameter;
    if (parameter == nullptr)
        return menu;

    // The escaped bytes are the UTF-8 form of the ellipsis; juce::String needs CharPointer_UTF8 to
    // read them, as it takes a plain char literal for ASCII.
    menu.addItem (juce::String (juce::CharPointer_UTF8 ("Enter value\xe2\x80\xa6")),
                  [this, control] { openValueField (control); });
    menu.addItem ("Reset to default",
                  [parameter, limit = control.limit]
                  {
                      // The parameter reports its default normalised to 0..1, while the limit
                      // works on plain values, so the conversion has to come first.
                      auto value = parameter->convertFrom0to1 (parameter->getDefaultValue());
                      if (limit)
                          value = limit (value);
                      ParameterSnapshot::setAsGesture (*parameter, value);
                  });

    // The host's own items for the parameter (automation, MIDI learn), when it offers any.
    if (auto* context = editor.getHostContext())
        if (const auto hostMenu = context->getContextMenuForParameter (parameter))
        {
            const auto items = hostMenu->getEquivalentPopupMenu();
            // An empty host menu adds nothing, so the menu does not end in a bare separator.
            if (items.getNumItems() > 0)
            {
                menu.addSeparator();
                // This iterator stays on the top level: a host submenu is copied whole as one
                // item, not flattened into this menu.
                for (juce::PopupMenu::MenuItemIterator it (items); it.next();)
                    menu.addItem (it.getItem());
            }
        }

    return guarded (std::move (menu));
}

juce::PopupMenu EditorMenus::makePresetsMenu()
{
    auto& library = processor.presetLibrary;
    const auto& presets = library.refresh();
    // Compared below with positions in the list just refreshed, so it is asked for after the
    // refresh; an index outside the list ticks nothing.
    const auto ticked = library.matchingPreset();

    // The factory presets come first, in category order: one submenu per run
    // of a category; then, after a line, the user's.
    juce::PopupMenu menu, category;
    // Names the run being collected in category; empty means that no run is open.
    juce::String categoryName;
    auto closeCategory = [&]
    {
        if (categoryName.isNotEmpty())
            menu.addSubMenu (categoryName, category);
        // addSubMenu took its own copy, so emptying the local menu only prepares it for the next
        // run.
        category = {};
        categoryName = {};
    };

    // For example, two presets in "Pad", one in "Bass" and one user preset: the third closes "Pad"
    // with two items and opens "Bass"; the fourth closes "Bass", adds the separator and goes
    // straight into the top menu.
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        const auto index = (int) i;
        juce::PopupMenu::Item item (preset.name);
        item.setTicked (index == ticked).setAction ([this, index] { processor.presetLibrary.load (index); });

        if (! preset.isFactory)
        {
            // True at the first user preset only, given that factory presets come first. Testing i
            // == 0 first also keeps presets[i - 1] inside the list when there are no factory
            // presets.
            if (i == 0 || presets[i - 1].isFactory)
            {
                // The last factory submenu has to be added before the separator, or it would land
                // among the user's presets.
                closeCategory();
                menu.addSeparator();
            }
            menu.addItem (std::move (item));
            continue;
        }
        if (preset.category != categoryName)
        {
            closeCategory();
            categoryName = preset.category;
        }
        category.addItem (std::move (item));
    }
    // Adds the last run when no user preset has closed it; otherwise the name is already empty and
    // this does nothing.
    closeCategory();
    return menu;
}

juce::PopupMenu EditorMenus::makeEditorMenu()
{
    auto& library = processor.presetLibrary;
    juce::PopupMenu menu;
    menu.addSubMenu ("Presets", makePresetsMenu());
    menu.addItem ("Previous preset",
                  [&library]
                  {
                      // The menu may have been open for a while, so the list is refreshed again
                      // before stepping through it.
                      library.refresh();
                      library.loadPrevious();
                  });
    menu.addItem ("Next preset",
                  [&library]
                  {
                      library.refresh();
                      library.loadNext();
                  });
    menu.addItem (juce::String (juce::CharPointer_UTF8 ("Save preset\xe2\x80\xa6")), [this] { openSaveDialog(); });
    menu.addItem (
        "Open presets folder",
        [this]
        {
            // createDirectory also succeeds when the folder already exists, so only a real failure
            // leads to the message.
            const auto folder = processor.presetLibrary.getUserFolder();
            if (! folder.createDirectory())
                showMessage ("Presets folder", { "The presets folder cannot be made:", folder.getFullPathName() });
            else
                openInSystem (folder);
        });
    menu.addSeparator();

    menu.addItem ("Copy settings", [this] { copySettings(); });
    menu.addItem ("Paste settings", [this] { pasteSettings(); });
    menu.addSeparator();

    auto& ab = processor.abCompare;
    juce::PopupMenu compare;
    compare.addItem ("Settings A", true, ab.active() == ABCompare::Slot::a, [&ab] { ab.select (ABCompare::Slot::a); });
    compare.addItem ("Settings B", true, ab.active() == ABCompare::Slot::b, [&ab] { ab.select (ABCompare::Slot::b); });
    compare.addItem ("Copy A to B", [&ab] { ab.copyAToB(); });
    compare.addItem ("Copy B to A", [&ab] { ab.copyBToA(); });
    menu.addSubMenu ("A/B compare", compare);
    menu.addSeparator();

    juce::PopupMenu zoomMenu;
    // Exact comparison works because a zoom taken from choices is stored unchanged, and the
    // fallback 1.0 of ZoomSetting::load is itself a choice. A zoom outside the list ticks no item.
    for (const auto choice : ZoomSetting::choices)
        zoomMenu.addItem (zoomText (choice), true, choice == editor.getZoom(),
                          [this, choice] { editor.setZoom (choice); });
    menu.addSubMenu ("Zoom", zoomMenu);
    menu.addSeparator();

    // Looked up each time the menu is built. Without a manual this is an empty file, and the item
    // below is shown disabled.
    const auto manual = installedManual();
    menu.addItem ("Open the user's manual", manual.existsAsFile(), false, [this, manual] { openInSystem (manual); });
    menu.addItem ("About " + juce::String (JucePlugin_Name), [this] { showAbout(); });
    return guarded (std::move (menu));
}

//==============================================================================
juce::PopupMenu::Options EditorMenus::menuOptions (juce::Component& target,
                                                   std::optional<juce::Point<int>> screenPosition) const
{
    auto options = juce::PopupMenu::Options().withParentComponent (&editor);
    if (screenPosition.has_value())
        return options.withTargetScreenArea ({ screenPosition->x, screenPosition->y, 1, 1 });
    return options.withTargetComponent (&target);
}

void EditorMenus::show (juce::PopupMenu menu, juce::Component& target, std::optional<juce::Point<int>> screenPosition)
{
    // Called without testing focusRemembered, because a menu starts a new interaction;
    // rememberFocus itself keeps the earlier holder when an overlay has the keyboard. It must run
    // before the menu can take the focus.
    rememberFocus();
    menuOpen = true;
    menu.showMenuAsync (menuOptions (target, screenPosition),
                        [this, alive = alive] (int)
                        {
                            if (! *alive)
                                return;
                            menuOpen = false;
                            // After the chosen item's action, which comes as a message too: an
                            // item that opens a field or a dialog hands the keyboard on itself.
                            juce::MessageManager::callAsync (
                                [this, alive]
                                {
                                    // With an overlay open the focus stays recorded, and that
                                    // overlay's close callback restores it instead.
                                    if (*alive && field == nullptr && dialog == nullptr && message == nullptr)
                                        restoreFocus();
                                });
                        });
}

void EditorMenus::showControlMenu (const Control& control, std::optional<juce::Point<int>> screenPosition)
{
    if (control.component != nullptr)
        show (makeControlMenu (control), *control.component, screenPosition);
}

void EditorMenus::showEditorMenu (std::optional<juce::Point<int>> screenPosition)
{
    show (makeEditorMenu(), editor, screenPosition);
}

//==============================================================================
void EditorMenus::rememberFocus()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // An overlay giving way to another hands on whom it came from.
    for (juce::Component* overlay :
         { static_cast<juce::Component*> (field.get()), static_cast<juce::Component*> (dialog.get()),
           static_cast<juce::Component*> (message.get()) })
        if (overlay != nullptr && focused != nullptr && (focused == overlay || overlay->isParentOf (focused)))
            return;

    // Once for a whole interaction (a menu, then what its item opens): what
    // takes the keyboard on the way is not who held it.
    focusRemembered = true;
    // Focus outside this editor is recorded as null, so closing a menu does not pull the keyboard
    // back to a component elsewhere.
    if (focused != nullptr && (focused == &editor || editor.isParentOf (focused)))
        focusBefore = focused;
    else
        focusBefore = nullptr;
}

// Overlays pass true when they close; a plain menu passes nothing, so the editor does not grab a
// keyboard that none of its controls held. The SafePointer reads as null if the remembered control
// has been deleted meanwhile.
void EditorMenus::restoreFocus (bool overlayHadKeyboard)
{
    if (auto* before = focusBefore.getComponent(); before != nullptr && before->isShowing())
        before->grabKeyboardFocus();
    // An overlay took the window's keyboard; with no control to give it back
    // to, the editor holds it, as when the host gives the window the keyboard.
    else if (overlayHadKeyboard && editor.isShowing())
        editor.grabKeyboardFocus();
    // Cleared even when nothing took the focus, so that the next interaction records its own
    // holder.
    focusRemembered = false;
}

void EditorMenus::giveKeyboardTo (juce::Component& overlay)
{
    // Only a window on the screen takes the keyboard.
    if (overlay.isShowing())
        overlay.grabKeyboardFocus();
}

// Takes the overlay by move, which leaves the owner's slot null at once: a new overlay can go in,
// and the tests in show see the old one as closed.
void EditorMenus::retire (std::unique_ptr<juce::Component> overlay)
{
    if (overlay == nullptr)
        return;
    // Deletion waits for a message, so the overlay is hidden now to vanish immediately.
    overlay->setVisible (false);
    retired.push_back (std::move (overlay));
    juce::MessageManager::callAsync (
        [this, alive = alive]
        {
            // Empties the whole list: of two overlays retired in a row, the first message deletes
            // both and the second finds nothing left.
            if (*alive)
                retired.clear();
        });
}

void EditorMenus::placeCentred (juce::Component& overlay)
{
    editor.addAndMakeVisible (overlay);
    overlay.setCentrePosition (editor.getLocalBounds().getCentre());
    overlay.toFront (false);
}

void EditorMenus::openValueField (const Control& control)
{
    if (control.parameter == nullptr || control.component == nullptr)
        return;
    // From a menu the holder is already recorded and must not be replaced by whatever has the
    // focus now; a direct call records it here.
    if (! focusRemembered)
        rememberFocus();
    retire (std::move (field));

    auto* parameter = control.parameter;
    const auto* info = findParameterInfo (parameter->getParameterID());
    auto take = [parameter, info, limit = control.limit] (const juce::String& text)
    {
        // A parameter without info, or text that does not parse, returns false and leaves the
        // value alone. Otherwise the limit is applied after the clamping, so it has the last word.
        const auto value = info != nullptr ? TypedValue::parseClamped (*info, text) : std::nullopt;
        if (! value.has_value())
            return false;
        ParameterSnapshot::setAsGesture (*parameter, limit ? limit (*value) : *value);
        return true;
    };
    // Needs no alive flag, as this object owns the field whether it is open or retired.
    auto close = [this]
    {
        retire (std::move (field));
        restoreFocus (true);
    };

    field = std::make_unique<ValueField> (parameter->getName (64), parameter->getCurrentValueAsText(), take, close);
    // fieldArea is in the control's coordinates, while the field is a child of the editor.
    const auto area = editor.getLocalArea (control.component, control.fieldArea);
    editor.addAndMakeVisible (*field);
    // At least 86 wide and always 24 high, around the same centre: an area 60 wide at x = 100
    // gives a field 86 wide at x = 87.
    field->setBounds (area.withSizeKeepingCentre (juce::jmax (86, area.getWidth()), 24));
    field->toFront (false);
    // Comes after the field is added and placed, because giveKeyboardTo skips a component that is
    // not showing.
    giveKeyboardTo (*field);
    field->selectAll();
}

void EditorMenus::openSaveDialog()
{
    if (! focusRemembered)
        rememberFocus();
    retire (std::move (dialog));

    auto& library = processor.presetLibrary;
    // The dialog reaches the library only through these three calls, which hold a reference to the
    // processor's library, not to this object.
    NameDialog::Library calls{ [&library] (const juce::String& name) { return library.nameProblem (name); },
                               [&library] (const juce::String& name) { return library.isUserPresetName (name); },
                               [&library] (const juce::String& name) { return library.save (name); } };
    dialog = std::make_unique<NameDialog> (std::move (calls),
                                           [this]
                                           {
                                               retire (std::move (dialog));
                                               restoreFocus (true);
                                           });
    placeCentred (*dialog);
    const auto last = library.lastLoadedName();
    // nameProblem returns an empty string for a usable name, so the last loaded name is suggested
    // only if it could be saved as it stands. The false sets it without a change notification.
    if (last.isNotEmpty() && ! library.nameProblem (last).isNotEmpty())
        dialog->nameField().setText (last, false);
    dialog->nameField().selectAll();
    giveKeyboardTo (dialog->nameField());
}

void EditorMenus::showMessage (const juce::String& title, const juce::StringArray& lines)
{
    if (! focusRemembered)
        rememberFocus();
    retire (std::move (message));
    message = std::make_unique<MessagePanel> (title, lines,
                                              [this]
                                              {
                                                  // The panel stores this very function, so destroying
                                                  // the panel here would destroy the callback while it
                                                  // runs; retire postpones that.
                                                  retire (std::move (message));
                                                  restoreFocus (true);
                                              });
    placeCentred (*message);
    giveKeyboardTo (message->okButton());
}

void EditorMenus::copySettings()
{
    juce::SystemClipboard::copyTextToClipboard (ParameterSnapshot::settingsText (processor.apvts));
}

void EditorMenus::pasteSettings()
{
    const auto result =
        ParameterSnapshot::applySettingsText (processor.apvts, juce::SystemClipboard::getTextFromClipboard());
    // One valid line is enough to count as a paste; the message appears only when none was found.
    if (result.validLines == 0)
        showMessage ("Paste settings", { "The clipboard holds no settings to paste.",
                                         "Copy settings gives lines such as rate=0.50 Hz." });
}

void EditorMenus::showAbout()
{
    showMessage ("About " + juce::String (JucePlugin_Name),
                 { juce::String (JucePlugin_Name) + " " + JucePlugin_VersionString,
                   "by " + juce::String (JucePlugin_Manufacturer), "Licence: GPL-3.0-or-later",
                   "Vector code: " + vectorCodeName() });
}

//==============================================================================
juce::File EditorMenus::installedManual()
{
    // In a plug-in JUCE reports the plug-in's own module here, not the host's program.
    return manualFor (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}

juce::File EditorMenus::manualFor (const juce::File& module)
{
    const juce::String product (JucePlugin_Name);
    // Listed in order of preference; the first candidate that exists as a file wins.
    juce::Array<juce::File> candidates;

    // Beside the bundle's (or the program's) folder, as the archives lay it out.
    for (auto folder = module.getParentDirectory(); folder.getParentDirectory() != folder;
         folder = folder.getParentDirectory())
        if (folder.getFileName() == product + ".vst3" || folder.getFileName() == product + ".lv2")
        {
            // From "X.vst3/Contents/<arch>/X.so" the walk climbs to "X.vst3" and looks beside that
            // folder, not in it. Without such a folder it stops at the root, which is its own
            // parent.
            candidates.add (folder.getSiblingFile (product + " Manual.html"));
            break;
        }
    candidates.add (module.getSiblingFile (product + " Manual.html"));

#if JUCE_WINDOWS
    candidates.add (juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
                        .getChildFile (JucePlugin_Manufacturer)
                        .getChildFile (product)
                        .getChildFile (product + " Manual.html"));
#else
    candidates.add (juce::File ("/usr/share/doc/ostrel-veruri/manual.html"));
#endif

    for (const auto& candidate : candidates)
        if (candidate.existsAsFile())
            return candidate;
    // An empty File, for which existsAsFile is false.
    return {};
}

juce::String EditorMenus::vectorCodeName()
{
    const juce::String name (bestKernels().name);
    if (name == "avx3")
        return "AVX-512";
    if (name == "plain")
        return "plain C++";
    // Other names are just put in capitals, so "neon" becomes "NEON".
    return name.toUpperCase();
}
