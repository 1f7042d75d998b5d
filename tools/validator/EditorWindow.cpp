/*
 * Shows a processor's editor in its own desktop window; this object owns the editor and the window
 * only borrows it, so teardown detaches the editor before either is destroyed.
 */
#include "EditorWindow.h"

namespace quenvar::validate
{
EditorWindow::EditorWindow (juce::AudioProcessor& processor) :
    editor (processor.createEditorIfNeeded())
{
    // No editor means no window, and getEditor stays null.
    if (editor == nullptr)
        return;

    window = std::make_unique<juce::DocumentWindow> ("velmora-validate", juce::Colours::black, 0, true);
    // The window does not own the editor and sizes itself to it.
    window->setContentNonOwned (editor.get(), true);
    window->setVisible (true);
}

EditorWindow::~EditorWindow()
{
    // Detaches the editor first, so the window never holds a destroyed component.
    if (window != nullptr)
        window->clearContentComponent();
    window.reset();
    editor.reset();
}
} // namespace quenvar::validate
