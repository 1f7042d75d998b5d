/*
 * Holds the user settings as one JSON object in memory, read from settings.json beside the
 * language file when constructed. Each set changes that object and then rewrites the whole file;
 * when the folder cannot be made, the write is skipped but the change stays in memory.
 */
#include "UserSettings.h"

#include "Language.h"

namespace quenvar
{
namespace
{
const juce::Identifier windowScaleKey ("windowScale");
}

UserSettings::UserSettings()
{
    const auto file = settingsFile();
    const auto parsed = file.existsAsFile() ? juce::JSON::parse (file.loadFileAsString()) : juce::var();
    if (auto* object = parsed.getDynamicObject())
        values = object;
    else
        values = new juce::DynamicObject();
}

juce::File UserSettings::settingsFile()
{
    return languageFile().getSiblingFile ("settings.json");
}

juce::var UserSettings::get (const juce::Identifier& key, const juce::var& fallback) const
{
    return values->hasProperty (key) ? values->getProperty (key) : fallback;
}

void UserSettings::set (const juce::Identifier& key, const juce::var& value)
{
    values->setProperty (key, value);
    const auto file = settingsFile();
    if (file.getParentDirectory().createDirectory().wasOk())
        file.replaceWithText (juce::JSON::toString (juce::var (values.get())), false, false, "\n");
}

double UserSettings::getWindowScale() const
{
    const auto stored = get (windowScaleKey);
    // A stored string reads as 1.0 and a stored 5 reads as 2.0, so a hand-edited file cannot give
    // a scale outside the range.
    const double scale = stored.isDouble() || stored.isInt() ? (double) stored : 1.0;
    return juce::jlimit (smallestWindowScale, largestWindowScale, scale);
}

void UserSettings::setWindowScale (double scale)
{
    set (windowScaleKey, juce::jlimit (smallestWindowScale, largestWindowScale, scale));
}
} // namespace quenvar
