#pragma once

#include "RealtimeWatch.h"
#include "StateShuffler.h"
#include "TortureOptions.h"
#include "TorturePlayer.h"
#include "TortureWatchdog.h"
#include "ValidationReport.h"

#include <memory>
#include <vector>

namespace quenvar::validate
{
// One phase of the torture run: a number of instances made at once, each
// played by a TorturePlayer, while the message thread acts as a host at its
// busiest (editors, reconfigurations, programs, states) and the watchdog
// looks on. Reports what came out and what the host did.
class TorturePhase
{
public:
    TorturePhase (const InstanceFactory& create,
                  const TortureOptions& options,
                  const std::vector<juce::MemoryBlock>& bankStates,
                  const RealtimeWatch& watch,
                  ValidationReport& report,
                  juce::int64 seed);

    void run (int numInstances, double seconds);

private:
    // What the message thread did during a phase.
    struct HostActions
    {
        int editors = 0;
        int reconfigurations = 0;
        int programs = 0;
    };

    HostActions hostMessageThread (const std::vector<juce::AudioProcessor*>& instances,
                                   std::vector<std::unique_ptr<TorturePlayer>>& players,
                                   StateShuffler& shuffler,
                                   TortureWatchdog& watchdog,
                                   double seconds,
                                   juce::int64 hostSeed);

    void judge (const juce::String& name,
                const std::vector<std::unique_ptr<TorturePlayer>>& players,
                const StateShuffler& shuffler,
                const HostActions& actions);

    const InstanceFactory& create;
    const TortureOptions& options;
    const std::vector<juce::MemoryBlock>& bankStates;
    const RealtimeWatch& watch;
    ValidationReport& report;
    const juce::int64 seed;
};
} // namespace quenvar::validate
