#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace quenvar::validate
{
// Names the code addresses of call stacks: the function (demangled) and the
// library or program it is in. Exported names come from the dynamic linker;
// the rest (a plug-in hides all but its entry points) from addr2line over
// each file's own symbol table, one run per file. Never on the audio thread.
class StackSymbols
{
public:
    struct Frame
    {
        juce::String function; // "??" when unknown
        juce::String module; // the file's name, without its folder
    };

    void add (const std::vector<void*>& addresses);

    // Looks up everything added since the last call.
    void resolve();

    Frame frameAt (void* address) const;

private:
    struct Pending
    {
        void* address;
        juce::int64 offset;
    };

    std::map<void*, Frame> known;
    std::map<juce::String, std::vector<Pending>> pendingByFile;
};
} // namespace quenvar::validate
