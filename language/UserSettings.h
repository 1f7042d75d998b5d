#pragma once

#include <juce_core/juce_core.h>

namespace quenvar
{
// The per-user settings the plug-in and the app share across sessions and
// projects (the window's size, later the memory budget): one JSON object in
// "settings.json", beside the language file. Read when made; each set()
// writes the whole file again. A missing or unreadable file reads as empty;
// a failed write is dropped (a setting is a convenience, never an error).
class UserSettings
{
public:
    UserSettings();

    static juce::File settingsFile();

    // The value stored under `key`, or `fallback` when there is none.
    juce::var get (const juce::Identifier& key, const juce::var& fallback = {}) const;

    void set (const juce::Identifier& key, const juce::var& value);

    // The window's size as a fraction of its designed size.
    static constexpr double smallestWindowScale = 0.75;
    static constexpr double largestWindowScale = 2.0;
    double getWindowScale() const;
    void setWindowScale (double scale);

private:
    juce::DynamicObject::Ptr values;
};
} // namespace quenvar
