/*
 * Turns raw return addresses into named frames in two passes. add caches each new address once,
 * naming it at once from the dynamic linker's exported symbols, or else queueing its offset under
 * its file. resolve then runs addr2line once per queued file and fills in those names. frameAt
 * reads only the cache, so names from addr2line appear only after resolve.
 */
#include "StackSymbols.h"

#if JUCE_LINUX
#include <cxxabi.h>
#include <dlfcn.h>
#endif

#include <cstdlib>

namespace quenvar::validate
{
namespace
{
juce::String demangled (const char* name)
{
#if JUCE_LINUX
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, freed here, or null for names that are not mangled
    // C++ such as malloc, which then pass through unchanged.
    if (auto* readable = abi::__cxa_demangle (name, nullptr, nullptr, &status))
    {
        juce::String result (readable);
        std::free (readable);
        return result;
    }
#endif
    return name;
}

// addr2line -f prints the function and then its place, two lines an address.
juce::StringArray runAddr2line (const juce::String& file, const juce::StringArray& offsets)
{
    juce::StringArray command { "addr2line", "-C", "-f", "-e", file };
    command.addArray (offsets);
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return {};
    const auto output = process.readAllProcessOutput();
    // readAllProcessOutput has already drained the output; the wait, bounded at 30 seconds, lets
    // the child exit.
    process.waitForProcessToFinish (30000);
    return juce::StringArray::fromLines (output);
}
} // namespace

void StackSymbols::add (const std::vector<void*>& addresses)
{
    for (auto* address : addresses)
    {
        if (known.count (address) != 0)
            continue;

        Frame frame { "??", "??" };
#if JUCE_LINUX
        Dl_info info {};
        // A return address points after its call; one byte back is inside it.
        const auto* inside = static_cast<const char*> (address) - 1;
        if (dladdr (inside, &info) != 0 && info.dli_fname != nullptr)
        {
            frame.module = juce::File (info.dli_fname).getFileName();
            if (info.dli_sname != nullptr)
                frame.function = demangled (info.dli_sname);
            else
                pendingByFile[info.dli_fname].push_back ({ address, (juce::int64) (inside - static_cast<const char*> (info.dli_fbase)) });
        }
#endif
        // Cached even when unnamed, so a repeated address is never looked up again.
        known[address] = frame;
    }
}

void StackSymbols::resolve()
{
    for (const auto& [file, pending] : pendingByFile)
    {
        juce::StringArray offsets;
        for (const auto& entry : pending)
            offsets.add ("0x" + juce::String::toHexString (entry.offset));

        const auto lines = runAddr2line (file, offsets);
        for (size_t i = 0; i < pending.size() && (int) (2 * i) < lines.size(); ++i)
            known[pending[i].address].function = lines[(int) (2 * i)];
    }
    // Cleared so that the next resolve handles only addresses added after this one.
    pendingByFile.clear();
}

StackSymbols::Frame StackSymbols::frameAt (void* address) const
{
    const auto found = known.find (address);
    return found != known.end() ? found->second : Frame { "??", "??" };
}
} // namespace quenvar::validate
