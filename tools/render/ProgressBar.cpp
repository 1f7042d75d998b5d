/*
 * Redraws one stderr line in place with a carriage return, and only when the whole percentage
 * changes; the destructor ends that line if anything was drawn.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace quenvar::render
{
ProgressBar::ProgressBar()
    : enabled (isatty (STDERR_FILENO) != 0), startTime (juce::Time::getMillisecondCounter())
{
}

ProgressBar::~ProgressBar()
{
    if (shown)
        std::fputs ("\n", stderr);
}

void ProgressBar::update (double fraction)
{
    if (! enabled || juce::Time::getMillisecondCounter() - startTime < 1000)
        return;

    const int percent = juce::jlimit (0, 100, (int) (fraction * 100.0));
    if (percent == lastPercent)
        return;
    lastPercent = percent;
    shown = true;

    constexpr int width = 40;
    const int filled = percent * width / 100;
    // At 50 percent, filled is 20: twenty marks taken from the 40-mark string, then 20 padding
    // spaces.
    std::fprintf (stderr, "\r[%.*s%*s] %3d%%", filled, "########################################", width - filled, "", percent);
    std::fflush (stderr);
}
} // namespace quenvar::render
