// Writes what the editor shows and announces, as JSON, for the user's manual:
// every element a screen reader meets (role, title, help text, value) with its
// place in the 996 x 570 editor, and the order the Tab key walks. The manual's
// annotated screenshot and its tooltip and screen-reader texts come from here,
// so they are the editor's own and follow it when it changes.
//
//   ostrel-editor-facts FILE    needs an X display (xvfb-run gives one): the
//                               framework makes accessibility handlers only
//                               for a component in a window
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

#include <X11/Xlib.h>

namespace
{
juce::String roleName (juce::AccessibilityRole role)
{
    using Role = juce::AccessibilityRole;
    switch (role)
    {
    case Role::slider:
        return "slider";
    case Role::toggleButton:
        return "toggle button";
    case Role::button:
        return "button";
    case Role::group:
        return "group";
    case Role::staticText:
        return "text";
    case Role::hyperlink:
        return "link";
    default:
        return "other";
    }
}

juce::var boundsOf (const juce::Component& component, const juce::Component& editor)
{
    const auto area = editor.getLocalArea (&component, component.getLocalBounds());
    juce::Array<juce::var> box{ area.getX(), area.getY(), area.getWidth(), area.getHeight() };
    return box;
}

juce::var describe (const juce::AccessibilityHandler& handler, const juce::Component& editor)
{
    auto* element = new juce::DynamicObject();
    element->setProperty ("role", roleName (handler.getRole()));
    element->setProperty ("title", handler.getTitle());
    element->setProperty ("help", handler.getHelp());
    if (auto* value = handler.getValueInterface())
        element->setProperty ("value", value->getCurrentValueAsString());
    if (handler.getRole() == juce::AccessibilityRole::toggleButton)
        element->setProperty ("checked", handler.getCurrentState().isChecked());
    element->setProperty ("bounds", boundsOf (handler.getComponent(), editor));

    juce::Array<juce::var> children;
    for (auto* child : handler.getChildren())
        children.add (describe (*child, editor));
    if (! children.isEmpty())
        element->setProperty ("children", children);

    return element;
}

// The components the Tab key visits, in its order: each one's title and the
// title of the element it is part of (the band display's splits and amounts).
juce::var tabOrder (juce::Component& editor)
{
    juce::Array<juce::var> stops;
    for (auto* component : juce::KeyboardFocusTraverser().getAllComponents (&editor))
    {
        auto* stop = new juce::DynamicObject();
        stop->setProperty ("title", component->getTitle());
        auto* parent = component->getParentComponent();
        stop->setProperty ("within", parent != nullptr && parent != &editor ? parent->getTitle() : juce::String());
        stops.add (stop);
    }
    return stops;
}

// JUCE installs its X error handlers only in stand-alone applications; under
// a bare virtual display a new window's first property change raises a
// harmless BadAtom that Xlib's default handler would turn into an exit.
int tolerateXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: ostrel-editor-facts FILE\n";
        return 2;
    }

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! output.getParentDirectory().isDirectory())
    {
        std::cerr << "ostrel-editor-facts: the folder of " << output.getFullPathName() << " does not exist\n";
        return 1;
    }

    XInitThreads();
    XSetErrorHandler (tolerateXError);
    juce::ScopedJuceInitialiser_GUI gui;
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "ostrel-editor-facts: needs an X display (run it under xvfb-run)\n";
        return 1;
    }

    OstrelVeruriProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setVisible (true);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);

    auto* root = editor->getAccessibilityHandler();
    if (root == nullptr)
    {
        std::cerr << "ostrel-editor-facts: the editor has no accessibility handler\n";
        return 1;
    }

    auto* facts = new juce::DynamicObject();
    facts->setProperty ("width", editor->getWidth());
    facts->setProperty ("height", editor->getHeight());
    juce::Array<juce::var> elements;
    for (auto* child : root->getChildren())
        elements.add (describe (*child, *editor));
    facts->setProperty ("elements", elements);
    facts->setProperty ("tabOrder", tabOrder (*editor));

    processor.editorBeingDeleted (editor.get());
    editor.reset();

    if (! output.replaceWithText (juce::JSON::toString (juce::var (facts)) + "\n"))
    {
        std::cerr << "ostrel-editor-facts: cannot write " << output.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
