#pragma once

#include "processor/QuenvarAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenvar
{
// One part of parts mode (one MIDI channel): its number, its instrument,
// volume (CC7) and pan (CC10) as the channel last heard them, a level bar,
// mute and solo. Everything it sets goes through the processor.
class PartRow : public juce::Component
{
public:
    PartRow (QuenvarAudioProcessor& processor, int channel);

    // The bank's labels, one per instrument (the same list for every part).
    void setInstruments (const juce::StringArray& labels);

    // One reading of the window's timer: the part's instrument, controllers,
    // level, mute and solo as the processor has them now.
    void refresh();

    juce::ComboBox& getInstrumentBox() noexcept { return instrumentBox; }
    juce::Slider& getVolume() noexcept { return volume; }
    juce::Slider& getPan() noexcept { return pan; }
    juce::TextButton& getMute() noexcept { return mute; }
    juce::TextButton& getSolo() noexcept { return solo; }
    float getShownLevel() const noexcept { return shownLevel; }

    // The columns, shared with the heading above the rows.
    static juce::Array<juce::Rectangle<int>> columns (juce::Rectangle<int> row);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void setUpSlider (juce::Slider& slider, int controller);
    void followController (juce::Slider& slider, int controller, int& lastSeen);

    QuenvarAudioProcessor& processor;
    const int channel;
    juce::Label number;
    juce::ComboBox instrumentBox;
    juce::Slider volume;
    juce::Slider pan;
    juce::TextButton mute;
    juce::TextButton solo;
    // The controller values last read from the channel: a slider follows a
    // change there, and otherwise keeps what the user set (which reaches the
    // channel only with the next block).
    int lastVolume = -1;
    int lastPan = -1;
    float shownLevel = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PartRow)
};
} // namespace quenvar
