#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace quenvar::validate
{
// Makes one more instance of the plug-in under test, not yet prepared; null
// with the reason otherwise. Called on the message thread.
using InstanceFactory = std::function<std::unique_ptr<juce::AudioProcessor> (juce::String& error)>;

// How hard and how long the torture check pushes.
struct TortureOptions
{
    // Wall-clock time of the whole run, shared out among its phases (one,
    // two and eight instances).
    double seconds = 3.0;

    // The run's random seed; 0 picks one from the clock. Printed either way,
    // so that a failure can be replayed with it.
    juce::int64 seed = 0;

    // A folder of bank homes: each subfolder is a user data folder
    // (XDG_DATA_HOME) in which the plug-in finds one bank to open. An
    // instance made in each home saves a state naming its bank; restoring
    // those states is how the run swaps banks, as a host reopening projects
    // does. Empty: the run restores only the states it saves itself.
    juce::File bankHomes;

    // Fail when the real-time watch (the preloaded interposer) is absent.
    bool requireRealtimeWatch = false;

    // Who saves and restores the state while audio runs: a thread of its own
    // (a host's worker), or the message thread, which the framework's VST3
    // and LV2 hosting require.
    bool stateOnOwnThread = false;

    // The plug-in is a library of its own, loaded through a format: calls
    // that the host program's own code makes inside processBlock are then
    // told apart from the plug-in's.
    bool pluginIsLibrary = false;
};
} // namespace quenvar::validate
