#pragma once

#include "download/DescargaBancos.h"

#include <functional>

namespace quenvar
{
// Hands the bank a download has just installed to whoever opens banks, on the
// message thread, whether or not a window is open: the worker ends every run
// with a change message, and only the installed end names a bank.
class DownloadFollower : private juce::ChangeListener
{
public:
    using OpenBank = std::function<void (const juce::File& installedFolder)>;

    DownloadFollower (DescargaBancos& workerToFollow, OpenBank openInstalledBank);
    ~DownloadFollower() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    DescargaBancos& worker;
    OpenBank openBank;

    JUCE_DECLARE_NON_COPYABLE (DownloadFollower)
};
} // namespace quenvar
