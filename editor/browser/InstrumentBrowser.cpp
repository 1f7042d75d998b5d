/*
 * A search box over a filterable list of instrument entries, with optional grouping under family
 * headings. setEntries hands the entries to the index and records the playing position in
 * `selected`. refreshRows rebuilds `rows` from the index whenever the text, the grouping or the
 * entries change; each row is either a heading or an entry carrying its position. Arrow keys in
 * the search box move the highlight past headings, and Enter or a click chooses it. Choosing
 * stores the position, reports it through onChoose, then calls onLeave.
 */
#include "InstrumentBrowser.h"

#include "language/Language.h"

namespace quenvar
{
namespace
{
// The same gold as the editor's accentColour, used for headings, the selection fill and the tick.
const juce::Colour accent (0xFFD4AF37);
const juce::Colour lightText (0xFFDEDEDE);
const juce::Colour dimText (0xFF96969B);
const juce::Colour listBackground (0xFF202328);
} // namespace

InstrumentBrowser::InstrumentBrowser()
{
    search.setTextToShowWhenEmpty (tr ("Buscar: nombre o número (48, 000:048, cuer)"), dimText);
    search.onTextChange = [this]
    { refreshRows(); };
    search.onStep = [this] (int direction)
    { step (direction); };
    search.onChoose = [this]
    { chooseHighlighted(); };
    search.onLeave = [this]
    {
        if (onLeave != nullptr)
            onLeave();
    };
    addAndMakeVisible (search);

    groupToggle.setButtonText (tr ("Agrupar por familia"));
    groupToggle.setColour (juce::ToggleButton::textColourId, dimText);
    groupToggle.setColour (juce::ToggleButton::tickColourId, accent);
    groupToggle.onClick = [this]
    { refreshRows(); };
    addAndMakeVisible (groupToggle);

    list.setModel (this);
    list.setRowHeight (20);
    list.setColour (juce::ListBox::backgroundColourId, listBackground);
    // The list never takes focus, so typing stays in the search box, which drives the list through
    // onStep and onChoose.
    list.setWantsKeyboardFocus (false);
    addAndMakeVisible (list);
}

InstrumentBrowser::~InstrumentBrowser()
{
    // Detaches this browser as the list's model before the browser's members are torn down.
    list.setModel (nullptr);
}

void InstrumentBrowser::setEntries (std::vector<PresetEntry> entries, int selectedPosition)
{
    index.setEntries (std::move (entries));
    selected = selectedPosition;
    // Grouping is offered only for General MIDI-like entries; refreshRows checks this again, so a
    // ticked toggle left from an earlier bank is ignored.
    groupToggle.setEnabled (index.looksGeneralMidi());
    refreshRows();
}

void InstrumentBrowser::setSelected (int position)
{
    selected = position;
    if (const auto row = rowOf (position); row >= 0)
    {
        list.selectRow (row);
        return;
    }
    // Reached when the position is filtered out of the current rows.
    list.deselectAllRows();
}

juce::String InstrumentBrowser::rowText (int row) const
{
    if (row < 0 || row >= (int) rows.size())
        return {};
    const auto& line = rows[(size_t) row];
    return line.isHeading() ? tr (InstrumentIndex::familyName (line.family)) : index.label (line.position);
}

void InstrumentBrowser::resized()
{
    auto area = getLocalBounds();
    search.setBounds (area.removeFromTop (26));
    area.removeFromTop (4);
    groupToggle.setBounds (area.removeFromTop (22));
    area.removeFromTop (4);
    list.setBounds (area);
}

int InstrumentBrowser::getNumRows()
{
    return (int) rows.size();
}

void InstrumentBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    const bool heading = rows[(size_t) row].isHeading();
    if (isSelected && ! heading)
        g.fillAll (accent.withAlpha (0.3f));
    g.setColour (heading ? accent : lightText);
    g.setFont (juce::Font (14.0f, heading ? juce::Font::bold : juce::Font::plain));
    // Entries are indented 14 pixels against the headings' 4, so they sit under their family.
    g.drawText (rowText (row), heading ? 4 : 14, 0, width - 18, height, juce::Justification::centredLeft, true);
}

void InstrumentBrowser::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (row >= 0 && row < (int) rows.size() && ! rows[(size_t) row].isHeading())
    {
        list.selectRow (row);
        chooseHighlighted();
    }
}

void InstrumentBrowser::returnKeyPressed (int)
{
    chooseHighlighted();
}

void InstrumentBrowser::refreshRows()
{
    const bool grouped = groupToggle.getToggleState() && index.looksGeneralMidi();
    rows = index.rows (search.getText(), grouped);
    list.updateContent();
    list.repaint();

    // While searching, the best match is the one Enter takes; otherwise the
    // instrument playing stays marked.
    const auto row = search.isEmpty() ? rowOf (selected) : firstEntryRow();
    if (row >= 0)
    {
        list.selectRow (row);
        return;
    }
    list.deselectAllRows();
}

void InstrumentBrowser::step (int direction)
{
    const int count = (int) rows.size();
    // Starts next to the highlighted row and skips headings. With nothing highlighted (-1),
    // stepping down starts at row 0, while stepping up starts at -2 and does nothing. There is no
    // wrap at either end.
    for (int row = list.getSelectedRow() + direction; row >= 0 && row < count; row += direction)
    {
        if (! rows[(size_t) row].isHeading())
        {
            list.selectRow (row);
            return;
        }
    }
}

void InstrumentBrowser::chooseHighlighted()
{
    const int row = list.getSelectedRow();
    if (row >= 0 && row < (int) rows.size() && ! rows[(size_t) row].isHeading())
    {
        selected = rows[(size_t) row].position;
        if (onChoose != nullptr)
            onChoose (selected);
    }
    // Runs even when the highlight is a heading or missing, so Enter always leaves the browser.
    if (onLeave != nullptr)
        onLeave();
}

int InstrumentBrowser::rowOf (int position) const
{
    // Returns -1 when the position has been filtered out or only headings remain.
    for (size_t row = 0; row < rows.size(); ++row)
        if (! rows[row].isHeading() && rows[row].position == position)
            return (int) row;
    return -1;
}

int InstrumentBrowser::firstEntryRow() const
{
    for (size_t row = 0; row < rows.size(); ++row)
        if (! rows[row].isHeading())
            return (int) row;
    return -1;
}
} // namespace quenvar
