#include "processor/UserStreamSettings.h"

#include "banks/stream/SampleStreamCache.h"
#include "download/FolderMove.h"
#include "language/UserSettings.h"

#include <algorithm>

namespace quenvar
{
namespace
{
const juce::Identifier memoryKey ("sampleMemoryMB");
const juce::Identifier streamFromKey ("streamBanksFromMB");
const juce::Identifier keepWholeKey ("keepBanksWhole");
const juce::Identifier headKey ("streamHeadSeconds");
const juce::Identifier soundFontHeadKey ("soundFontHeadSeconds");

int64_t megabytes (const juce::var& value, int64_t fallback)
{
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return fallback;
    return (int64_t) (std::max (0.0, (double) value) * (double) StreamSettings::megabyte);
}
double seconds (const juce::var& value, double fallback)
{
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return fallback;
    return std::clamp ((double) value, 0.02, 10.0);
}
} // namespace

StreamSettings streamSettingsFrom (const UserSettings& user)
{
    StreamSettings settings;
    settings.memoryBudgetBytes = megabytes (user.get (memoryKey), settings.memoryBudgetBytes);
    settings.streamFromBytes = megabytes (user.get (streamFromKey), settings.streamFromBytes);
    const auto keep = user.get (keepWholeKey);
    if (keep.isBool())
        settings.keepBanksWhole = (bool) keep;
    settings.headSeconds = seconds (user.get (headKey), settings.headSeconds);
    settings.soundFontHeadSeconds = seconds (user.get (soundFontHeadKey), settings.soundFontHeadSeconds);
    return settings;
}

void applyUserStreamSettings()
{
    SampleStreamCache::instance().setSettings (streamSettingsFrom (UserSettings()));

#if JUCE_WINDOWS
    // An open file keeps Windows from renaming its folder: the cache closes
    // the files of a bank about to be replaced (what it has read stays
    // playable). Elsewhere an open file goes on reading the old bank, so
    // the notes sounding finish whole.
    setBeforeFolderMove ([] (const juce::File& folder) { SampleStreamCache::instance().letGoOfFolder (folder); });
#endif
}
} // namespace quenvar
