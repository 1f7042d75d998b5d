#include "BundleDescription.h"

#include "platform/Environment.h"

namespace quenvar
{
// The helper loads the plug-in library into a program of its own; no host
// or stand-alone program carries that name.
bool isDescribingPluginBundle()
{
    return platform::processProgramName() == "juce_lv2_helper";
}
} // namespace quenvar
