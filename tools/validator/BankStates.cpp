/*
 * On Linux, points XDG_DATA_HOME at each subfolder of bankHomes in turn, makes an instance there
 * and keeps its saved state. DataHomeOverride records the variable first and restores or unsets it
 * when captureBankStates returns. On other systems the function only logs a note and returns no
 * states.
 */
#include "BankStates.h"

#include <cstdlib>

namespace quenvar::validate
{
namespace
{
#if JUCE_LINUX
constexpr const char* dataHomeVariable = "XDG_DATA_HOME";

// Restores the variable as it was when the object goes.
class DataHomeOverride
{
public:
    DataHomeOverride()
    {
        // getenv gives null when the variable is unset, so wasSet tells the destructor whether to
        // restore the old value or remove the variable.
        if (const char* value = std::getenv (dataHomeVariable))
        {
            wasSet = true;
            previous = value;
        }
    }

    ~DataHomeOverride()
    {
        if (wasSet)
            setenv (dataHomeVariable, previous.toRawUTF8(), 1);
        else
            unsetenv (dataHomeVariable);
    }

    void pointAt (const juce::File& folder) { setenv (dataHomeVariable, folder.getFullPathName().toRawUTF8(), 1); }

private:
    bool wasSet = false;
    juce::String previous;
};
#endif
} // namespace

std::vector<juce::MemoryBlock> captureBankStates (const juce::File& bankHomes, const InstanceFactory& create, juce::String& log)
{
    std::vector<juce::MemoryBlock> states;
#if JUCE_LINUX
    auto homes = bankHomes.findChildFiles (juce::File::findDirectories, false);
    // Sorted so the states come in the same order on every run, whatever order the folder listing
    // gives.
    homes.sort();
    DataHomeOverride dataHome;
    for (const auto& home : homes)
    {
        dataHome.pointAt (home);
        juce::String error;
        auto instance = create (error);
        // A home whose instance cannot be made is logged and skipped, so there can be fewer states
        // than homes.
        if (instance == nullptr)
        {
            log << home.getFileName() << ": " << error << "; ";
            continue;
        }
        // Prepared before the state is read, and released after, as a host would do.
        instance->prepareToPlay (48000.0, 512);
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        instance->releaseResources();
        log << home.getFileName() << ": " << (int) state.getSize() << " bytes; ";
        states.push_back (std::move (state));
    }
#else
    juce::ignoreUnused (bankHomes, create);
    log << "bank swaps need the Linux data folder; none";
#endif
    return states;
}
} // namespace quenvar::validate
