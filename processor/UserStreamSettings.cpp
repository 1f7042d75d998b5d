#include "processor/UserStreamSettings.h"

#include "banks/stream/SampleStreamCache.h"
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

int64_t megabytes (const juce::var& value, int64_t fallback)
{
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return fallback;
    return (int64_t) (std::max (0.0, (double) value) * (double) StreamSettings::megabyte);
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
    const auto head = user.get (headKey);
    if (head.isDouble() || head.isInt() || head.isInt64())
        settings.headSeconds = std::clamp ((double) head, 0.02, 10.0);
    return settings;
}

void applyUserStreamSettings()
{
    SampleStreamCache::instance().setSettings (streamSettingsFrom (UserSettings()));
}
} // namespace quenvar
