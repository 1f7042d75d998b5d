#include "RealtimeAllowList.h"

namespace quenvar::validate
{
namespace
{
enum class Calls
{
    locks,
    allocations,
    any,
};

struct Rule
{
    RealtimeAllowList::Kind kind;
    Calls calls;
    const char* owner; // part of the owning function's demangled name
    const char* alsoInStack; // a caller that must be on the stack too, or null
    const char* reason;
};

using Kind = RealtimeAllowList::Kind;

const Rule rules[] = {
    { Kind::design, Calls::locks, "juce::MidiKeyboardState::processNextMidiBuffer", nullptr, "the keyboard state's own lock, while the on-screen keys are merged into the block" },
    { Kind::design, Calls::locks, "quenvar::VoicePool::", nullptr, "the voice pool's lock, shared with the message thread's voice and preset changes" },
    { Kind::design, Calls::locks, "quenvar::Instrument::selectMidiProgram", nullptr, "the bank lock, only for a MIDI program change" },
    { Kind::design, Calls::locks, "quenvar::Instrument::scanProgramChanges", nullptr, "the bank lock, only for a MIDI program change" },
    // JUCE's wrappers hold the processor's callback lock around every
    // processBlock; suspendProcessing (a bank swap) is its only other taker.
    { Kind::framework, Calls::locks, "juce::JuceVST3Component::processAudio", nullptr, "the processor's callback lock, held by JUCE's VST3 wrapper around processBlock" },
    { Kind::framework, Calls::locks, "juce::lv2_client::LV2PluginInstance::run", nullptr, "the processor's callback lock, held by JUCE's LV2 wrapper around processBlock" },
    // JUCE 7.0.5's LV2 wrapper sizes its audio buffer to each block with
    // AudioBuffer::setSize (keeping the content), which allocates afresh
    // whenever a block is longer than the one before it.
    { Kind::framework, Calls::allocations, "juce::lv2_client::LV2PluginInstance::run", nullptr, "JUCE's LV2 wrapper resizing its audio buffer for a block longer than the last" },
    // JUCE 7.0.5 tells a parameter's listeners of a host's change on the
    // audio thread: under the listener list's lock and the value tree
    // state's adapter lock; an open editor's attachment then asks which
    // thread it is on (a mutex) and posts itself an asynchronous update
    // (the message queue's lock, its growth, a write that wakes the
    // message thread).
    { Kind::framework, Calls::locks, "juce::AudioProcessorParameter::sendValueChangedMessageToListeners", nullptr, "JUCE's parameter listener list, told of a host's automation" },
    { Kind::framework, Calls::locks, "juce::AudioProcessorValueTreeState::ParameterAdapter::parameterValueChanged", nullptr, "JUCE's parameter adapter, told of a host's automation" },
    { Kind::framework, Calls::locks, "juce::MessageManager::isThisTheMessageThread", "juce::ParameterAttachment::parameterValueChanged", "JUCE's editor attachment asking which thread a host's automation came on" },
    { Kind::framework, Calls::any, "juce::MessageManager::postMessageToSystemQueue", "juce::AudioProcessorParameter::sendValueChangedMessageToListeners", "JUCE's editor attachment posting its update of a host's automation to the message thread" },
};

bool isLockCall (const juce::String& call)
{
    return call == "pthread_mutex_lock" || call == "pthread_mutex_trylock";
}

bool isAllocation (const juce::String& call)
{
    return call == "malloc" || call == "calloc" || call == "realloc" || call == "free" || call == "posix_memalign"
           || call == "aligned_alloc" || call == "memalign";
}

// Frames that say nothing of who made the call: the watch's own, the lock's
// own code, the allocator's front doors.
bool isMachinery (const StackSymbols::Frame& frame)
{
    const auto& f = frame.function;
    return frame.module.contains ("velmora-realtime-watch") || f.startsWith ("juce::CriticalSection::")
           || f.startsWith ("juce::GenericScopedLock") || f.startsWith ("pthread_mutex") || f.startsWith ("__pthread_mutex")
           || f.startsWith ("std::mutex::") || f.startsWith ("std::lock_guard") || f.startsWith ("operator new")
           || f.startsWith ("operator delete");
}

bool stackContains (const std::vector<StackSymbols::Frame>& frames, const char* function)
{
    for (const auto& frame : frames)
        if (frame.function.contains (function))
            return true;
    return false;
}
} // namespace

RealtimeAllowList::RealtimeAllowList (juce::String host) :
    hostModule (std::move (host))
{
}

RealtimeAllowList::Verdict RealtimeAllowList::judge (const juce::String& call, const std::vector<StackSymbols::Frame>& frames) const
{
    Verdict verdict;
    for (const auto& frame : frames)
    {
        if (isMachinery (frame))
            continue;

        verdict.owner = frame.function + " [" + frame.module + "]";
        if (hostModule.isNotEmpty() && frame.module == hostModule)
        {
            verdict.kind = Kind::host;
            verdict.reason = "the host's own code";
            return verdict;
        }
        // A plug-in's thread_local variables live in memory the dynamic
        // linker allocates when a thread first touches them: once per
        // thread, and out of the plug-in's hands.
        if (isAllocation (call) && frame.module.startsWith ("ld-linux"))
        {
            verdict.kind = Kind::framework;
            verdict.reason = "the dynamic linker setting up a library's thread-local storage on the thread's first use";
            return verdict;
        }
        for (const auto& rule : rules)
        {
            if ((rule.calls == Calls::locks && ! isLockCall (call)) || (rule.calls == Calls::allocations && ! isAllocation (call))
                || ! frame.function.contains (rule.owner)
                || (rule.alsoInStack != nullptr && ! stackContains (frames, rule.alsoInStack)))
                continue;
            verdict.kind = rule.kind;
            verdict.reason = rule.reason;
            return verdict;
        }
        return verdict;
    }
    return verdict;
}
} // namespace quenvar::validate
