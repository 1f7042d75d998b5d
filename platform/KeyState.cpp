/*
 * Answers key queries from the windowing system, unless a test has stored a replacement function
 * in the atomic pointer.
 */
#include "KeyState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace quenvar::platform
{
namespace
{
std::atomic<KeyStateQuery> replacementQuery { nullptr };
}

bool isKeyCurrentlyDown (int keyCode)
{
    if (auto query = replacementQuery.load())
        return query (keyCode);
    return juce::KeyPress::isKeyCurrentlyDown (keyCode);
}

void setKeyStateQueryForTesting (KeyStateQuery query)
{
    replacementQuery.store (query);
}
} // namespace quenvar::platform
