/*
 * A single-line text box that turns the up and down arrows, Enter and Escape into the onStep,
 * onChoose and onLeave callbacks, and leaves every other key to ordinary text editing.
 */
#include "SearchField.h"

namespace quenvar
{
SearchField::SearchField()
{
    setMultiLine (false);
    setReturnKeyStartsNewLine (false);
    setEscapeAndReturnKeysConsumed (true);
}

bool SearchField::keyPressed (const juce::KeyPress& key)
{
    // These keys count as handled even when no callback is set, so they never reach the editor's
    // own handling.
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey)
    {
        if (onStep != nullptr)
            onStep (key == juce::KeyPress::upKey ? -1 : 1);
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        if (onChoose != nullptr)
            onChoose();
        return true;
    }
    if (key == juce::KeyPress::escapeKey)
    {
        if (onLeave != nullptr)
            onLeave();
        return true;
    }
    return juce::TextEditor::keyPressed (key);
}
} // namespace quenvar
