#pragma once

#include "StackSymbols.h"

#include <vector>

namespace quenvar::validate
{
// What processBlock may call, by call site. The design names three locks,
// each taken in known functions; JUCE's plug-in wrappers add the callback
// lock and, for every automated parameter, JUCE's own change notification;
// the dynamic linker allocates a library's thread-local storage on a
// thread's first use. A call made by the host's own code (JUCE's VST3 or LV2
// hosting in the validator) is the host's, not the plug-in's. Anything else
// that the real-time watch sees on the audio thread is a fault.
class RealtimeAllowList
{
public:
    enum class Kind
    {
        fault,
        design, // a lock the design names
        framework, // JUCE's or the system's, outside the instrument's code
        host, // the host's own code, outside the plug-in
    };

    struct Verdict
    {
        Kind kind = Kind::fault;
        juce::String owner; // the function that made the call (first frame outside malloc's or a lock's own code)
        juce::String reason; // why it is allowed, when it is
    };

    // hostModule: the file name of the host program when the plug-in is a
    // library of its own (a VST3 or LV2 bundle); empty when the processor is
    // linked into the host.
    explicit RealtimeAllowList (juce::String hostModule);

    Verdict judge (const juce::String& call, const std::vector<StackSymbols::Frame>& frames) const;

private:
    const juce::String hostModule;
};
} // namespace quenvar::validate
