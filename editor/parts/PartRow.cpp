/*
 * Builds the controls for one part and keeps them in step with the processor for its MIDI channel,
 * in both directions. Each user edit goes straight to the processor: preset, controllers 7 and 10,
 * mute and solo. refresh pulls the processor's state back into the controls without notifications,
 * so nothing is sent back. A slider follows its controller only when the channel's value changes.
 * columns lays out both this row and the heading above the rows.
 */
#include "PartRow.h"

#include "language/Language.h"

namespace quenvar
{
namespace
{
const juce::Colour accent (0xFFD4AF37);
const juce::Colour lightText (0xFFDEDEDE);
const juce::Colour dimText (0xFF96969B);
constexpr int volumeController = 7;
constexpr int panController = 10;
constexpr float floorDecibels = -60.0f;
constexpr float fallPerReading = 0.05f;
} // namespace

PartRow::PartRow (QuenvarAudioProcessor& processorToUse, int midiChannel) :
    processor (processorToUse),
    channel (midiChannel),
    mute (tr ("Silencio")),
    solo (tr ("Solo"))
{
    number.setText (juce::String (channel), juce::dontSendNotification);
    number.setJustificationType (juce::Justification::centred);
    number.setColour (juce::Label::textColourId, channel == 10 ? accent : lightText);
    addAndMakeVisible (number);

    // Combo ids are position + 1, because JUCE reserves id 0 for "nothing selected"; with no
    // selection, getSelectedId gives 0 and no preset is sent.
    instrumentBox.onChange = [this]
    {
        if (const int id = instrumentBox.getSelectedId(); id > 0)
            processor.selectPartPreset (channel, id - 1);
    };
    addAndMakeVisible (instrumentBox);

    setUpSlider (volume, volumeController);
    setUpSlider (pan, panController);

    // Both buttons latch on click, so the toggle state read in onClick is the new state.
    for (auto* button : { &mute, &solo })
    {
        button->setClickingTogglesState (true);
        button->setColour (juce::TextButton::buttonOnColourId, accent.withAlpha (0.7f));
        addAndMakeVisible (*button);
    }
    mute.onClick = [this]
    { processor.setPartMuted (channel, mute.getToggleState()); };
    solo.onClick = [this]
    { processor.setPartSolo (channel, solo.getToggleState()); };
}

void PartRow::setUpSlider (juce::Slider& slider, int controller)
{
    slider.setSliderStyle (juce::Slider::LinearBar);
    slider.setRange (0.0, 127.0, 1.0);
    slider.setColour (juce::Slider::trackColourId, accent.withAlpha (0.6f));
    slider.setColour (juce::Slider::textBoxTextColourId, lightText);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    // The slider is captured by reference; both sliders are members of this row. The range is
    // 0..127 in steps of 1, so the cast to int loses nothing.
    slider.onValueChange = [this, &slider, controller]
    { processor.setPartController (channel, controller, (int) slider.getValue()); };
    addAndMakeVisible (slider);
}

void PartRow::setInstruments (const juce::StringArray& labels)
{
    // The box is refilled without notifications, so filling it sends no preset change; an empty
    // list leaves it disabled.
    instrumentBox.clear (juce::dontSendNotification);
    for (int i = 0; i < labels.size(); ++i)
        instrumentBox.addItem (labels[i], i + 1);
    instrumentBox.setEnabled (! labels.isEmpty());
    // The selection comes from the processor: a part at preset position 3 shows id 4.
    instrumentBox.setSelectedId (processor.getPartPreset (channel) + 1, juce::dontSendNotification);
}

void PartRow::followController (juce::Slider& slider, int controller, int& lastSeen)
{
    const int value = processor.getChannelStates().channel (channel).controller (controller);
    // While the mouse holds the slider, the channel's value is ignored and lastSeen is left alone.
    // lastSeen starts at -1, so the first refresh always sets the slider.
    if (value == lastSeen || slider.isMouseButtonDown())
        return;
    lastSeen = value;
    slider.setValue (value, juce::dontSendNotification);
}

void PartRow::refresh()
{
    // The box is touched only when the processor's preset differs from the one it shows.
    const int id = processor.getPartPreset (channel) + 1;
    if (instrumentBox.getSelectedId() != id)
        instrumentBox.setSelectedId (id, juce::dontSendNotification);

    followController (volume, volumeController, lastVolume);
    followController (pan, panController, lastPan);
    // Toggle states follow the processor on every reading, without notification, so onClick does
    // not fire.
    mute.setToggleState (processor.isPartMuted (channel), juce::dontSendNotification);
    solo.setToggleState (processor.isPartSolo (channel), juce::dontSendNotification);

    const auto peak = processor.takePartPeak (channel);
    const auto decibels = juce::Decibels::gainToDecibels (peak, floorDecibels);
    // Same -60..0 dB scale as the output meter, but the bar falls by at most 0.05 a reading,
    // taking twenty readings from full to empty.
    const auto level = std::max (juce::jlimit (0.0f, 1.0f, 1.0f - decibels / floorDecibels), shownLevel - fallPerReading);
    // Only a change of level causes a repaint; a silent part resting at 0 causes none.
    if (level != shownLevel)
    {
        shownLevel = level;
        repaint();
    }
}

// Each column takes its fixed width and then a 2-pixel gap, left to right, 926 pixels in all. On a
// narrower row the later columns come out narrower or empty.
juce::Array<juce::Rectangle<int>> PartRow::columns (juce::Rectangle<int> row)
{
    // Number, instrument, volume, pan, level, mute, solo.
    const int widths[] = { 50, 330, 170, 150, 100, 64, 48 };
    juce::Array<juce::Rectangle<int>> result;
    for (const int width : widths)
    {
        result.add (row.removeFromLeft (width));
        row.removeFromLeft (2);
    }
    return result;
}

void PartRow::paint (juce::Graphics& g)
{
    // Column 4 holds no child component; the level bar is painted into it, inset 4 pixels across
    // and 5 down, and changes colour above 0.95.
    const auto bar = columns (getLocalBounds())[4].reduced (4, 5).toFloat();
    g.setColour (juce::Colour (0xFF2A2D33));
    g.fillRoundedRectangle (bar, 2.0f);
    g.setColour (shownLevel > 0.95f ? juce::Colour (0xFFEB6E5A) : accent);
    g.fillRoundedRectangle (bar.withWidth (bar.getWidth() * shownLevel), 2.0f);
}

void PartRow::resized()
{
    const auto cells = columns (getLocalBounds());
    number.setBounds (cells[0]);
    // Every column but the fifth gets a child; the fifth is left to the bar that paint draws.
    instrumentBox.setBounds (cells[1].reduced (0, 1));
    volume.setBounds (cells[2].reduced (0, 1));
    pan.setBounds (cells[3].reduced (0, 1));
    mute.setBounds (cells[5].reduced (0, 1));
    solo.setBounds (cells[6].reduced (0, 1));
}
} // namespace quenvar
