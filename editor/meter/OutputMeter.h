#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quenvar
{
// The output's level: a bar that falls back slowly from each peak, a clip
// light that stays on from the first sample at or above full scale until it
// is clicked, the number of voices sounding and the number of blocks whose
// recordings came too late.
class OutputMeter : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    OutputMeter();

    // One reading of the window's timer: the peak since the last one.
    void update (float peak, int voices, int lateBlocks);

    bool isClipLit() const noexcept { return clipped; }
    float getShownLevel() const noexcept { return shownLevel; }
    const juce::String& getVoicesText() const noexcept { return voicesText; }
    const juce::String& getLateText() const noexcept { return lateText; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::Rectangle<int> barArea() const;
    juce::Rectangle<int> clipArea() const;

    float shownLevel = 0.0f;
    bool clipped = false;
    juce::String voicesText;
    juce::String lateText;
};
} // namespace quenvar
