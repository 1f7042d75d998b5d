#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quenvar
{
// Lets one download at a time work in a banks folder, among the instances
// of this process and the processes of this user. Their work files share
// names, and clearing leftovers of a crash must not take the files of a
// download that is still running. The lock is tried once, never waited for.
class BanksFolderLock
{
public:
    explicit BanksFolderLock (const juce::File& banksFolder);
    ~BanksFolderLock();

    bool isHeld() const { return held; }

private:
    juce::String key;
    std::unique_ptr<juce::InterProcessLock> otherProcesses;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (BanksFolderLock)
};
} // namespace quenvar
