/*
 * Grants a banks folder's download lock in two stages: first a key claimed in a process-wide set
 * under a mutex, then a system lock of the same name, tried once.
 */
#include "BanksFolderLock.h"

#include <mutex>
#include <set>

namespace quenvar
{
namespace
{
// The system's file locks belong to the whole process, so the instances of
// one process are kept apart here.
std::mutex& heldKeysLock()
{
    static std::mutex mutex;
    return mutex;
}

std::set<juce::String>& heldKeys()
{
    static std::set<juce::String> keys;
    return keys;
}

bool claimInThisProcess (const juce::String& key)
{
    const std::lock_guard<std::mutex> hold (heldKeysLock());
    return heldKeys().insert (key).second;
}

void releaseInThisProcess (const juce::String& key)
{
    const std::lock_guard<std::mutex> hold (heldKeysLock());
    heldKeys().erase (key);
}
} // namespace

BanksFolderLock::BanksFolderLock (const juce::File& banksFolder) :
    key ("velmora-bancos-" + juce::String::toHexString (banksFolder.getFullPathName().hashCode64()))
{
    if (! claimInThisProcess (key))
        return;

    otherProcesses = std::make_unique<juce::InterProcessLock> (key);
    // A zero timeout tries the system lock once without waiting.
    held = otherProcesses->enter (0);

    if (! held)
    {
        // Giving the key back lets a later attempt in this process try again.
        otherProcesses.reset();
        releaseInThisProcess (key);
    }
}

BanksFolderLock::~BanksFolderLock()
{
    // A failed claim leaves nothing to release.
    if (! held)
        return;

    otherProcesses->exit();
    otherProcesses.reset();
    releaseInThisProcess (key);
}
} // namespace quenvar
