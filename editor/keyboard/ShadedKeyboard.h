#pragma once

#include "PlayableKeys.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace quenvar
{
// The on-screen piano, showing what the selected instrument plays: keys it
// has no sound for are dimmed, its keyswitches are tinted and the one in
// effect is lit.
class ShadedKeyboard : public juce::MidiKeyboardComponent
{
public:
    explicit ShadedKeyboard (juce::MidiKeyboardState& keyboardState);

    // Repaints only when something changed.
    void show (const PlayableKeys& keys, int activeSwitch);

    const PlayableKeys& getKeys() const noexcept { return keys; }
    int getActiveSwitch() const noexcept { return active; }

    void drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour noteFillColour) override;

private:
    void shade (int note, juce::Graphics& g, juce::Rectangle<float> area) const;

    PlayableKeys keys;
    int active = -1;
};
} // namespace quenvar
