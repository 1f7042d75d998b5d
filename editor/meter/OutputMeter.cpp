/*
 * Turns each timer reading of peak, voice count and late blocks into a falling level bar, a
 * latching clip light and two text lines, and repaints only when one of them changes. update works
 * out the new state and paint draws it: the bar and the light share a strip along the top, with
 * the texts below. A click on the meter puts the light out.
 */
#include "OutputMeter.h"

#include "language/Language.h"

namespace quenvar
{
namespace
{
// The bar shows -60 dB .. 0 dB; each reading (five a second) it falls by a
// quarter of its height at most, so that short peaks stay visible.
constexpr float floorDecibels = -60.0f;
constexpr float fallPerReading = 0.25f;

// Maps gain to 0..1 linearly in decibels over -60..0 dB. A peak of 0.1 (-20 dB) gives 1 - (-20 /
// -60), about 0.67. Anything at or below -60 dB gives 0, and peaks above 1 are capped at 1.
float barFraction (float peak)
{
    const auto decibels = juce::Decibels::gainToDecibels (peak, floorDecibels);
    return juce::jlimit (0.0f, 1.0f, 1.0f - decibels / floorDecibels);
}
} // namespace

OutputMeter::OutputMeter()
{
    setTooltip (tr ("Nivel de salida. La luz roja indica saturación: haz clic para apagarla."));
    // Fills both texts for zero voices and zero late blocks at once, so the meter never paints
    // empty strings.
    update (0.0f, 0, 0);
}

void OutputMeter::update (float peak, int voices, int lateBlocks)
{
    // The bar jumps up to a louder reading at once but falls by at most 0.25 per reading: from
    // full, silence empties it in four readings.
    const auto level = std::max (barFraction (peak), shownLevel - fallPerReading);
    // The light latches: a quieter reading never clears it, and only mouseDown does.
    const bool clipNow = clipped || peak >= 1.0f;
    const auto newVoices = tr ("Voces:") + " " + juce::String (voices);
    const auto newLate = tr ("Tarde:") + " " + juce::String (lateBlocks);

    if (level == shownLevel && clipNow == clipped && newVoices == voicesText && newLate == lateText)
        return;
    shownLevel = level;
    clipped = clipNow;
    voicesText = newVoices;
    lateText = newLate;
    repaint();
}

juce::Rectangle<int> OutputMeter::barArea() const
{
    // The bar and the light share the top 14 pixels. The bar stops 22 pixels short of the right
    // edge and the light takes the last 18, leaving a 4-pixel gap between them.
    return getLocalBounds().removeFromTop (14).withTrimmedRight (22);
}

juce::Rectangle<int> OutputMeter::clipArea() const
{
    return getLocalBounds().removeFromTop (14).removeFromRight (18);
}

void OutputMeter::paint (juce::Graphics& g)
{
    const auto bar = barArea().toFloat();
    g.setColour (juce::Colour (0xFF2A2D33));
    g.fillRoundedRectangle (bar, 2.0f);
    // Above 0.95 of the bar, which is -3 dB, the fill changes colour.
    g.setColour (shownLevel > 0.95f ? juce::Colour (0xFFEB6E5A) : juce::Colour (0xFFD4AF37));
    g.fillRoundedRectangle (bar.withWidth (bar.getWidth() * shownLevel), 2.0f);

    g.setColour (clipped ? juce::Colour (0xFFEB3B2A) : juce::Colour (0xFF3A2A2A));
    g.fillRoundedRectangle (clipArea().toFloat(), 2.0f);

    // The texts fill the space under a 16-pixel top strip, voices in the left half and late blocks
    // in the right.
    auto text = getLocalBounds().withTrimmedTop (16);
    g.setColour (juce::Colour (0xFF96969B));
    g.setFont (12.0f);
    g.drawText (voicesText, text.removeFromLeft (text.getWidth() / 2), juce::Justification::centredLeft);
    g.drawText (lateText, text, juce::Justification::centredRight);
}

void OutputMeter::mouseDown (const juce::MouseEvent&)
{
    // A click while the light is off changes nothing and causes no repaint.
    if (! clipped)
        return;
    clipped = false;
    repaint();
}
} // namespace quenvar
