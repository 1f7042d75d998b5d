#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::validate
{
// Collects the outcome of every check and prints each one as it is made, so
// a run that hangs or crashes still shows how far it got.
class ValidationReport
{
public:
    // Records one check; the detail is printed beside it either way.
    bool expect (bool passed, const juce::String& check, const juce::String& detail = {});

    void note (const juce::String& text);

    int getNumFailures() const noexcept { return failures; }
    int getNumChecks() const noexcept { return checks; }

private:
    int checks = 0;
    int failures = 0;
};
} // namespace quenvar::validate
