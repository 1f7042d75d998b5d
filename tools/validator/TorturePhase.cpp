/*
 * Runs one phase of the torture run. It makes the instances and gives each one a TorturePlayer
 * thread, adds an optional StateThread and a watchdog, and then drives host actions from the
 * calling thread until the time runs out. Afterwards it stops the threads, releases the instances,
 * and judges the players' counters and scans into the report. Every random stream in a phase is
 * derived from the run seed and the instance count.
 */
#include "TorturePhase.h"

#include "EditorWindow.h"
#include "MessagePump.h"
#include "ResidentMemory.h"
#include "StateThread.h"
#include "TortureWatchdog.h"

namespace quenvar::validate
{
namespace
{
const double sampleRates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 };
const int maximumBlocks[] = { 1, 7, 64, 128, 441, 512, 1024, 4096, TorturePlayer::largestBlock };
// Release and prepare in every order a host has been seen to use, and some.
const char* const reconfigurations[] = { "rp", "p", "r", "rrp", "pp", "rpp", "prp" };

} // namespace

// Holds references only, so the factory, options, bank states, watch and report must outlive the
// phase.
TorturePhase::TorturePhase (const InstanceFactory& factory,
                            const TortureOptions& torture,
                            const std::vector<juce::MemoryBlock>& states,
                            const RealtimeWatch& realtimeWatch,
                            ValidationReport& validationReport,
                            juce::int64 runSeed) :
    create (factory), options (torture), bankStates (states), watch (realtimeWatch), report (validationReport), seed (runSeed)
{
}

void TorturePhase::run (int numInstances, double seconds)
{
    const auto name = juce::String (numInstances) + (numInstances == 1 ? " instance" : " instances at once");
    // With run seed 42 and 8 instances, phaseSeed is 8042 and the players take 8043, 8050 ...
    // 8092, the shuffler 8045, the state thread 8047 and the host 8051, so every stream is
    // distinct. Offsets stay below 1000, so phases never share a seed.
    const auto phaseSeed = seed + 1000 * numInstances;

    const auto memoryBefore = residentKilobytes();
    std::vector<std::unique_ptr<juce::AudioProcessor>> instances;
    juce::String error;
    for (int i = 0; i < numInstances; ++i)
        if (auto instance = create (error))
            instances.push_back (std::move (instance));
    // A single failed instance ends the phase, and error then holds the reason from the last
    // failed call.
    if (! report.expect ((int) instances.size() == numInstances, name + ": instances made", error))
        return;

    std::vector<std::unique_ptr<TorturePlayer>> players;
    std::vector<const TorturePlayer*> watched;
    std::vector<juce::AudioProcessor*> raw;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        players.push_back (std::make_unique<TorturePlayer> (*instances[i], phaseSeed + 7 * (juce::int64) i + 1, watch));
        // Each instance is prepared at 48 kHz and 512 samples before its thread starts, because a
        // player renders nothing while unprepared.
        players.back()->reconfigure ("p", 48000.0, 512);
        watched.push_back (players.back().get());
        raw.push_back (instances[i].get());
    }

    StateShuffler shuffler (bankStates, phaseSeed + 3);
    std::unique_ptr<StateThread> stateThread;
    if (options.stateOnOwnThread)
        stateThread = std::make_unique<StateThread> (shuffler, raw, phaseSeed + 5);

    // The watchdog starts before the audio and state threads, so a hang from their first block on
    // is covered.
    TortureWatchdog watchdog (name, seed, seconds, watched);
    watchdog.startThread();
    for (auto& player : players)
        player->startThread (juce::Thread::Priority::high);
    if (stateThread != nullptr)
        stateThread->startThread();

    const auto actions = hostMessageThread (raw, players, shuffler, watchdog, seconds, phaseSeed + 9);

    // Threads stop in reverse order: state saving first, then audio, then the watchdog. Resources
    // are released only once no block can still be running.
    if (stateThread != nullptr)
        stateThread->stopThread (20000);
    for (auto& player : players)
        player->stopThread (20000);
    watchdog.stopThread (5000);
    for (auto* instance : raw)
        instance->releaseResources();

    // Judged before the players are destroyed, because it reads their counters.
    judge (name, players, shuffler, actions);
    // Players are destroyed before instances because each one holds a reference to its processor.
    players.clear();
    instances.clear();
    report.note (name + ": resident memory " + juce::String (memoryBefore) + " kB before, " + juce::String (residentKilobytes())
                 + " kB after");
}

// Runs on the caller's thread, which plays the host's message thread, until the phase's wall-clock
// time is spent.
TorturePhase::HostActions TorturePhase::hostMessageThread (const std::vector<juce::AudioProcessor*>& instances,
                                                           std::vector<std::unique_ptr<TorturePlayer>>& players,
                                                           StateShuffler& shuffler,
                                                           TortureWatchdog& watchdog,
                                                           double seconds,
                                                           juce::int64 hostSeed)
{
    HostActions actions;
    juce::Random random (hostSeed);
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        const auto which = (size_t) random.nextInt ((int) instances.size());
        auto& instance = *instances[which];
        // Six-way choice: editors take a third of the steps, reconfiguration and program change a
        // sixth each, and state steps the remaining third, which are skipped here when a
        // StateThread does them.
        switch (random.nextInt (6))
        {
            case 0:
            case 1:
            {
                // The editor stays open while messages are pumped for 30 to 179 units and closes
                // when window leaves scope.
                const EditorWindow window (instance);
                pumpMessages (30 + random.nextInt (150));
                ++actions.editors;
                break;
            }
            case 2:
                // Picks any release and prepare order, rate and maximum block; for example "rrp"
                // releases twice and prepares once.
                players[which]->reconfigure (reconfigurations[random.nextInt ((int) std::size (reconfigurations))],
                                             sampleRates[random.nextInt ((int) std::size (sampleRates))],
                                             maximumBlocks[random.nextInt ((int) std::size (maximumBlocks))]);
                ++actions.reconfigurations;
                break;
            case 3:
                // jmax keeps the bound at least 1, so a plug-in with no programs is asked for
                // program 0.
                instance.setCurrentProgram (random.nextInt (juce::jmax (1, instance.getNumPrograms())));
                ++actions.programs;
                break;
            default:
                if (! options.stateOnOwnThread)
                    shuffler.step (instance);
                break;
        }
        // Each step pumps messages briefly and tells the watchdog the message thread is still
        // moving.
        pumpMessages (5);
        watchdog.messageThreadStepped();
    }
    return actions;
}

void TorturePhase::judge (const juce::String& name,
                          const std::vector<std::unique_ptr<TorturePlayer>>& players,
                          const StateShuffler& shuffler,
                          const HostActions& actions)
{
    AudioScan scan;
    juce::int64 outOfRange = 0;
    juce::StringArray blocks;
    juce::String firstFault = "none";
    // These start at largestBlock and 0 so the first player's values replace them.
    int smallest = TorturePlayer::largestBlock;
    int largest = 0;
    int preparations = 0;
    bool everyInstancePlayed = true;
    for (const auto& player : players)
    {
        scan.add (player->getScan());
        outOfRange += player->getSamplesOutOfRange();
        blocks.add (juce::String (player->getBlocks()));
        // Keeps the first fault of the earliest player that had one, since describeFirstFault
        // returns "none" for a clean player.
        if (firstFault == "none")
            firstFault = player->describeFirstFault();
        smallest = juce::jmin (smallest, player->getSmallestBlock());
        largest = juce::jmax (largest, player->getLargestBlock());
        preparations += player->getPreparations();
        everyInstancePlayed = everyInstancePlayed && player->getBlocks() > 0;
    }

    report.expect (everyInstancePlayed, name + ": every instance played", "blocks " + blocks.joinIntoString (", "));
    report.expect (outOfRange == 0,
                   name + ": every sample finite and within +-" + juce::String (TorturePlayer::loudestSample, 1),
                   juce::String (outOfRange) + " out of range; " + scan.describe() + "; first fault: " + firstFault);
    report.note (name + ": blocks of " + juce::String (smallest) + " to " + juce::String (largest) + " samples, "
                 + juce::String (preparations) + " preparations (" + juce::String (actions.reconfigurations)
                 + " reconfigurations), " + juce::String (actions.editors) + " editors opened, "
                 + juce::String (actions.programs) + " programs selected, " + juce::String (shuffler.getSaves())
                 + " states saved, " + juce::String (shuffler.getRestores()) + " restored ("
                 + juce::String (shuffler.getBankRestores()) + " with another bank)");
}
} // namespace quenvar::validate
