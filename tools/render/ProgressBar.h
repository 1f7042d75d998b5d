#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::render
{
// A one-line progress bar on stderr, shown only when stderr is a terminal and
// only once the work has taken more than a second.
class ProgressBar
{
public:
    ProgressBar();
    ~ProgressBar();

    void update (double fraction);

private:
    const bool enabled;
    const juce::uint32 startTime;
    bool shown = false;
    int lastPercent = -1;
};
} // namespace quenvar::render
