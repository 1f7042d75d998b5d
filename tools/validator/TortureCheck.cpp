/*
 * Runs the torture phases one after another against one shared real-time watch, then turns the
 * watch's recorded stacks into report lines. checkTorture settles the seed, checks for the watch
 * and the optional bank states, and hands them to a single TorturePhase that runs one, two and
 * eight instances in turn. reportRealtimeFindings resolves the symbols of every stack in one
 * batch, has the allow list judge each stack, sums the allowed ones by what allowed them, and
 * lists each fault with its first frames.
 */
#include "TortureCheck.h"

#include "BankStates.h"
#include "RealtimeAllowList.h"
#include "RealtimeWatch.h"
#include "StackSymbols.h"
#include "TorturePhase.h"

#include <map>

namespace quenvar::validate
{
namespace
{
struct Phase
{
    int instances;
    double share; // of the run's time
};

// The shares sum to one, so with the default 3 s the phases get 1.5, 0.75 and 0.75 s.
const Phase phases[] = { { 1, 0.5 }, { 2, 0.25 }, { 8, 0.25 } };

constexpr int framesShown = 14;

juce::String kindName (RealtimeAllowList::Kind kind)
{
    return kind == RealtimeAllowList::Kind::design ? "named by the design" : kind == RealtimeAllowList::Kind::framework ? "framework"
                                                                                                                        : "host";
}

void reportRealtimeFindings (const RealtimeWatch& watch, bool pluginIsLibrary, ValidationReport& report)
{
    const auto stacks = watch.getStacks();
    StackSymbols symbols;
    for (const auto& stack : stacks)
        symbols.add (stack.frames);
    symbols.resolve();

    // For a plug-in loaded as a library, the validator's own executable name is passed in, so
    // frames in the host program can be told apart from the plug-in's.
    const RealtimeAllowList allowList (pluginIsLibrary ? juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName()
                                                       : juce::String());
    std::map<juce::String, long> allowedCounts;
    long faults = 0;
    juce::StringArray faultCalls;
    for (const auto& stack : stacks)
    {
        std::vector<StackSymbols::Frame> frames;
        for (auto* address : stack.frames)
            frames.push_back (symbols.frameAt (address));

        const auto verdict = allowList.judge (stack.call, frames);
        if (verdict.kind != RealtimeAllowList::Kind::fault)
        {
            // Allowed calls are counted per kind, call, owner and reason; an owner such as
            // "f(int)" is cut to "f", so its overloads share one line.
            const auto owner = verdict.kind == RealtimeAllowList::Kind::host ? juce::String ("the host")
                                                                             : verdict.owner.upToFirstOccurrenceOf ("(", false, false);
            allowedCounts["(" + kindName (verdict.kind) + ") " + stack.call + " by " + owner + ": " + verdict.reason] += stack.count;
            continue;
        }

        faults += stack.count;
        faultCalls.addIfNotAlreadyThere (stack.call);
        report.note ("inside processBlock: " + stack.call + " x" + juce::String (stack.count) + " from " + verdict.owner);
        for (size_t i = 0; i < frames.size() && (int) i < framesShown; ++i)
            report.note ("    #" + juce::String ((int) i) + " " + frames[i].function + " [" + frames[i].module + "]");
    }

    for (const auto& [what, count] : allowedCounts)
        report.note ("allowed inside processBlock " + what + " (x" + juce::String (count) + ")");
    // Lost stacks fail the check too, since their calls were never judged.
    report.expect (faults == 0 && watch.getLostStacks() == 0,
                   "inside processBlock: no allocation, lock, wait, file or network call but the allowed ones",
                   juce::String (faults) + " other calls" + (faultCalls.isEmpty() ? juce::String() : " (" + faultCalls.joinIntoString (", ") + ")")
                       + ", " + juce::String (watch.getLostStacks()) + " stacks not kept");
}
} // namespace

void checkTorture (const InstanceFactory& create, const TortureOptions& options, ValidationReport& report)
{
    const auto seed = options.seed != 0 ? options.seed : (juce::int64) juce::Time::currentTimeMillis();
    report.note ("torture seed " + juce::String (seed) + " (replay with --torture-seed " + juce::String (seed) + "), "
                 + juce::String (options.seconds) + " s");

    const RealtimeWatch watch;
    if (options.requireRealtimeWatch)
        report.expect (watch.isAvailable(), "the real-time watch is preloaded", "LD_PRELOAD=libvelmora-realtime-watch.so");
    else if (! watch.isAvailable())
        report.note ("the real-time watch is not preloaded: calls inside processBlock are not checked");

    std::vector<juce::MemoryBlock> bankStates;
    if (options.bankHomes != juce::File())
    {
        juce::String log;
        bankStates = captureBankStates (options.bankHomes, create, log);
        // Fewer than two states leave nothing to swap between, so that fails, but whatever states
        // were found are still used.
        report.expect (bankStates.size() >= 2, "a saved state for each bank to swap in", log);
    }

    // Cleared after the bank states are captured, so only what the phases do inside processBlock
    // is reported.
    watch.reset();
    TorturePhase phase (create, options, bankStates, watch, report, seed);
    for (const auto& p : phases)
        phase.run (p.instances, options.seconds * p.share);

    if (watch.isAvailable())
        reportRealtimeFindings (watch, options.pluginIsLibrary, report);
}
} // namespace quenvar::validate
