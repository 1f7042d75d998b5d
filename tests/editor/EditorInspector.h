/*
 * Gives tests named access to the editor's private child components and to its computer-keyboard
 * state. It holds only a reference, so it must not outlive the editor it was built on, and changes
 * made through its accessors act on the live window.
 */
#pragma once

#include "editor/QuenvarAudioProcessorEditor.h"

namespace quenvar
{
// Reaches the editor's private parts, as a person would see them on screen.
struct EditorInspector
{
    QuenvarAudioProcessorEditor& editor;

    juce::Rectangle<int> bounds (const juce::Component& c) const { return c.getBounds(); }
    juce::Label& title() { return editor.titleLabel; }
    juce::Label& status() { return editor.statusLabel; }
    juce::ComboBox& languageBox() { return editor.languageBox; }
    juce::ComboBox& instrumentBox() { return editor.instrumentBox; }
    juce::TextButton& downloadButton() { return editor.downloadButton; }
    juce::TextButton& loadButton() { return editor.loadButton; }
    juce::ProgressBar& progressBar() { return editor.progressBar; }
    juce::Label& instrumentLabel() { return editor.instrumentLabel; }
    juce::Label& hint() { return editor.hintLabel; }
    juce::MidiKeyboardComponent& keyboard() { return editor.keyboard; }
    // One pointer per parameter, each holding that parameter's label and slider.
    std::array<QuenvarAudioProcessorEditor::ParameterControl*, numParameters> controls() { return editor.parameterControls(); }
    juce::Component& content() { return editor.content; }
    InstrumentBrowser& browser() { return editor.browser; }
    OutputMeter& meter() { return editor.meter; }
    // The same keyboard member that keyboard() returns, typed so the tests can read its key
    // shading and its lit keyswitch.
    ShadedKeyboard& shadedKeyboard() { return editor.keyboard; }
    juce::ComboBox& interpolationBox() { return editor.interpolationBox; }
    juce::ComboBox& sizeBox() { return editor.sizeBox; }
    juce::ToggleButton& partsToggle() { return editor.partsToggle; }
    PartsView& partsView() { return editor.partsView; }
    int octave() const { return editor.keyboardOctave; }
    // The number of computer keys the editor currently tracks as held.
    int heldCount() const { return editor.heldKeys.size(); }
};
} // namespace quenvar
