/*
 * Draws each key the stock way and then lays a translucent colour over it according to the
 * PlayableKeys given to show. show also takes the active keyswitch and repaints only when
 * something it draws has changed.
 */
#include "ShadedKeyboard.h"

namespace quenvar
{
namespace
{
const juce::Colour dimmedKey (0x9A181A1E);
const juce::Colour switchKey (0x664A90D9);
const juce::Colour activeSwitchKey (0xE0D4AF37);
} // namespace

ShadedKeyboard::ShadedKeyboard (juce::MidiKeyboardState& keyboardState) :
    juce::MidiKeyboardComponent (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
}

void ShadedKeyboard::show (const PlayableKeys& newKeys, int newActive)
{
    // defaultSwitch is not compared because nothing drawn here uses it; the lit key comes in
    // separately as newActive.
    if (newKeys.sounding == keys.sounding && newKeys.switches == keys.switches && newKeys.known == keys.known && newActive == active)
        return;
    keys = newKeys;
    active = newActive;
    repaint();
}

void ShadedKeyboard::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // The stock drawing comes first so that the shade lies over it, pressed-key highlight
    // included.
    juce::MidiKeyboardComponent::drawWhiteNote (note, g, area, isDown, isOver, lineColour, textColour);
    shade (note, g, area);
}

void ShadedKeyboard::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour noteFillColour)
{
    juce::MidiKeyboardComponent::drawBlackNote (note, g, area, isDown, isOver, noteFillColour);
    shade (note, g, area);
}

void ShadedKeyboard::shade (int note, juce::Graphics& g, juce::Rectangle<float> area) const
{
    // For an instrument not yet known, every key is left as drawn, and notes outside 0..127 are
    // never indexed into the bitsets.
    if (! keys.known || note < 0 || note > 127)
        return;
    // The order of the tests decides the colour. The active key is lit even if switches does not
    // mark it, a keyswitch is tinted before the dimming test, and a sounding key gets no colour.
    if (note == active)
        g.setColour (activeSwitchKey);
    else if (keys.switches[(size_t) note])
        g.setColour (switchKey);
    else if (! keys.sounding[(size_t) note])
        g.setColour (dimmedKey);
    else
        return;
    // The fill leaves one pixel uncovered at each side of the key.
    g.fillRect (area.reduced (1.0f, 0.0f));
}
} // namespace quenvar
