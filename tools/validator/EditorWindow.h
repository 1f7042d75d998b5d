#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace quenvar::validate
{
// A plug-in's editor in a window of its own on the desktop, as a host shows
// it; the window closes and the editor goes when this object goes.
class EditorWindow
{
public:
    explicit EditorWindow (juce::AudioProcessor& processor);
    ~EditorWindow();

    // Null when the plug-in gave no editor.
    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
};
} // namespace quenvar::validate
