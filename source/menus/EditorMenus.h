#pragma once

#include "menus/MessagePanel.h"
#include "menus/NameDialog.h"
#include "menus/ValueField.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

class OstrelVeruriEditor;
class OstrelVeruriProcessor;

// The editor's two context menus and what they open: a control's menu (typed
// value, reset, the host's own items for the parameter) and the editor's menu
// (presets, copy and paste, A/B, zoom, the manual, about), the value field,
// the preset name dialog and short messages. Menus and overlays are children
// of the editor, so they stay inside the plug-in's window and follow its zoom
// and scale; afterwards the keyboard goes back to whoever held it before.
class EditorMenus
{
public:
    EditorMenus (OstrelVeruriEditor& editor, OstrelVeruriProcessor& processor);
    ~EditorMenus();

    // What a control's menu acts on: its parameter, the component it is seen
    // as, where its value field goes (in that component), and the limit its
    // value keeps (a split keeps its distance from its neighbours).
    struct Control
    {
        juce::RangedAudioParameter* parameter = nullptr;
        juce::Component* component = nullptr;
        juce::Rectangle<int> fieldArea;
        std::function<float (float plainValue)> limit;
    };

    juce::PopupMenu makeControlMenu (const Control& control);
    juce::PopupMenu makeEditorMenu ();

    // At the mouse's screen position, or beside the component when the
    // keyboard asked (no position).
    void showControlMenu (const Control& control, std::optional<juce::Point<int>> screenPosition);
    void showEditorMenu (std::optional<juce::Point<int>> screenPosition);

    void openValueField (const Control& control);
    void openSaveDialog ();
    void showMessage (const juce::String& title, const juce::StringArray& lines);
    void copySettings ();
    void pasteSettings ();
    void showAbout ();

    // What is open over the editor, or null.
    ValueField* valueField () const noexcept { return field.get(); }
    NameDialog* nameDialog () const noexcept { return dialog.get(); }
    MessagePanel* messagePanel () const noexcept { return message.get(); }

    // The user's manual the package, installer or archive put on this
    // machine; a file that does not exist when there is none.
    static juce::File installedManual ();
    // The same for the plug-in's module (or program) file given.
    static juce::File manualFor (const juce::File& module);
    // The vector code the engine runs, as users know it ("AVX-512", "NEON").
    static juce::String vectorCodeName ();

    // How a file or folder is opened in the system's own program (the file
    // manager, the browser); replaced in tests.
    std::function<bool (const juce::File&)> openInSystem;

private:
    void rememberFocus ();
    void restoreFocus (bool overlayHadKeyboard = false);
    void placeCentred (juce::Component& overlay);
    static void giveKeyboardTo (juce::Component& overlay);
    juce::PopupMenu::Options menuOptions (juce::Component& target,
                                          std::optional<juce::Point<int>> screenPosition) const;
    void show (juce::PopupMenu menu, juce::Component& target, std::optional<juce::Point<int>> screenPosition);
    void retire (std::unique_ptr<juce::Component> overlay);
    juce::PopupMenu makePresetsMenu ();
    juce::PopupMenu guarded (juce::PopupMenu menu) const;

    OstrelVeruriEditor& editor;
    OstrelVeruriProcessor& processor;

    juce::Component::SafePointer<juce::Component> focusBefore;
    bool menuOpen = false;
    bool focusRemembered = false;
    std::unique_ptr<ValueField> field;
    std::unique_ptr<NameDialog> dialog;
    std::unique_ptr<MessagePanel> message;
    // An overlay closes from its own callbacks; it is deleted afterwards.
    std::vector<std::unique_ptr<juce::Component>> retired;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
