/*
 * Listens to the download worker from construction to destruction and, on each change message
 * whose state is installed, passes the worker's installed folder to the open-bank callback.
 */
#include "processor/DownloadFollower.h"

namespace quenvar
{
DownloadFollower::DownloadFollower (DescargaBancos& workerToFollow, OpenBank openInstalledBank) :
    worker (workerToFollow), openBank (std::move (openInstalledBank))
{
    worker.addChangeListener (this);
}

DownloadFollower::~DownloadFollower()
{
    worker.removeChangeListener (this);
}

void DownloadFollower::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (worker.getState() == DownloadState::installed)
        openBank (worker.getInstalledFolder());
}
} // namespace quenvar
