#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quenvar
{
// The instrument search box. While it has the focus, letters type into it;
// the up and down arrows move through the list below it, Enter chooses and
// Escape gives up; both hand the computer keyboard back to playing.
class SearchField : public juce::TextEditor
{
public:
    SearchField();

    std::function<void (int step)> onStep; // -1 up, +1 down
    std::function<void()> onChoose;
    std::function<void()> onLeave;

    bool keyPressed (const juce::KeyPress& key) override;
};
} // namespace quenvar
