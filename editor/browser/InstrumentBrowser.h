#pragma once

#include "InstrumentIndex.h"
#include "SearchField.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenvar
{
// Finding an instrument: a search box over the bank's list, the list itself
// (labels with bank and program, optionally grouped by General MIDI
// family) and the grouping switch. Choosing, by click or by Enter, reports
// the instrument's position in the bank's list.
class InstrumentBrowser : public juce::Component,
                          private juce::ListBoxModel
{
public:
    InstrumentBrowser();
    ~InstrumentBrowser() override;

    // The bank's list and the instrument playing.
    void setEntries (std::vector<PresetEntry> entries, int selectedPosition);
    void setSelected (int position);

    std::function<void (int position)> onChoose;
    // The search is over (Enter, Escape): the computer keyboard plays again.
    std::function<void()> onLeave;

    SearchField& getSearchField() noexcept { return search; }
    juce::ToggleButton& getGroupToggle() noexcept { return groupToggle; }
    juce::ListBox& getList() noexcept { return list; }
    const std::vector<InstrumentIndex::Row>& getRows() const noexcept { return rows; }
    const InstrumentIndex& getIndex() const noexcept { return index; }

    // The text a row shows.
    juce::String rowText (int row) const;

    void resized() override;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;

    void refreshRows();
    void step (int direction);
    void chooseHighlighted();
    int rowOf (int position) const;
    int firstEntryRow() const;

    SearchField search;
    juce::ToggleButton groupToggle;
    juce::ListBox list;
    InstrumentIndex index;
    std::vector<InstrumentIndex::Row> rows;
    int selected = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentBrowser)
};
} // namespace quenvar
