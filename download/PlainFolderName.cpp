/*
 * Each test rules out one way a name could reach outside its folder; failing any one gives false.
 */
#include "download/PlainFolderName.h"

namespace quenvar
{
bool isPlainFolderName (const juce::String& name)
{
    return name.isNotEmpty()
           && name != "."
           && name != ".."
           && ! name.startsWithChar ('~')
           && ! name.containsAnyOf ("/\\");
}
} // namespace quenvar
