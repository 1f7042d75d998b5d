#pragma once

#include "PartRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace quenvar
{
// Parts mode's sixteen parts, one row each under a heading, all choosing
// from the loaded bank's list.
class PartsView : public juce::Component
{
public:
    static constexpr int numParts = 16;

    explicit PartsView (QuenvarAudioProcessor& processor);

    void setInstruments (const juce::StringArray& labels);
    void refresh();

    PartRow& row (int index) { return *rows[(size_t) index]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    static constexpr int headingHeight = 24;
    std::array<std::unique_ptr<PartRow>, numParts> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PartsView)
};
} // namespace quenvar
