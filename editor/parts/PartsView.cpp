/*
 * Creates one PartRow for each MIDI channel 1..16 and passes the bank's labels and each timer
 * reading on to all of them. It stacks the rows under a heading whose cells line up with theirs
 * through PartRow::columns.
 */
#include "PartsView.h"

#include "language/Language.h"

namespace quenvar
{
PartsView::PartsView (QuenvarAudioProcessor& processor)
{
    for (int i = 0; i < numParts; ++i)
    {
        rows[(size_t) i] = std::make_unique<PartRow> (processor, i + 1);
        addAndMakeVisible (*rows[(size_t) i]);
    }
}

void PartsView::setInstruments (const juce::StringArray& labels)
{
    for (auto& part : rows)
        part->setInstruments (labels);
}

void PartsView::refresh()
{
    for (auto& part : rows)
        part->refresh();
}

void PartsView::paint (juce::Graphics& g)
{
    // Only the first five columns get a heading; mute and solo show their own text on their
    // buttons.
    const char* headings[] = { "Canal", "Instrumento", "Volumen", "Panorama", "Nivel" };
    const auto cells = PartRow::columns (getLocalBounds().removeFromTop (headingHeight));
    g.setColour (juce::Colour (0xFF96969B));
    g.setFont (13.0f);
    for (int i = 0; i < 5; ++i)
        g.drawText (tr (headings[i]).trimCharactersAtEnd (":"), cells[i], i == 0 ? juce::Justification::centred : juce::Justification::centredLeft);
}

void PartsView::resized()
{
    auto area = getLocalBounds();
    area.removeFromTop (headingHeight);
    // The rows share the height left under the heading equally, and the remainder of the division
    // stays unused at the bottom: 400 pixels leave 376, which gives 16 rows of 23 with 8 pixels to
    // spare.
    const int rowHeight = area.getHeight() / numParts;
    for (auto& part : rows)
        part->setBounds (area.removeFromTop (rowHeight));
}
} // namespace quenvar
