/*
 * Prints each check's result line as soon as it is made and counts checks and failures, so the
 * totals can be read afterwards from getNumChecks and getNumFailures.
 */
#include "ValidationReport.h"

#include <iostream>

namespace quenvar::validate
{
bool ValidationReport::expect (bool passed, const juce::String& check, const juce::String& detail)
{
    ++checks;
    if (! passed)
        ++failures;

    std::cout << (passed ? "[ ok ] " : "[FAIL] ") << check;
    if (detail.isNotEmpty())
        std::cout << " (" << detail << ")";
    std::cout << std::endl;
    return passed;
}

void ValidationReport::note (const juce::String& text)
{
    std::cout << "       " << text << std::endl;
}
} // namespace quenvar::validate
