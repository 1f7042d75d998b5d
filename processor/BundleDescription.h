#pragma once

namespace quenvar
{
// True in the process that JUCE's LV2 build step runs to write the bundle's
// .ttl files. What that instance shows (parameter names, programs) is fixed
// in the bundle for every user, so it must not depend on the builder's
// language setting, locale or banks.
bool isDescribingPluginBundle();
} // namespace quenvar
