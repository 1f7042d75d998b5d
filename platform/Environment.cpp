#include "Environment.h"

#include <cstdlib>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shellapi.h>
#endif

namespace quenvar::platform
{
#if JUCE_WINDOWS
// The wide environment: the narrow one holds the ANSI code page, which
// cannot spell every folder name.
juce::String environmentVariable (const char* name)
{
    if (name == nullptr)
        return {};
    const wchar_t* value = _wgetenv (juce::String (name).toWideCharPointer());
    return value != nullptr ? juce::String (value) : juce::String();
}

juce::StringArray programArguments (int argc, const char* const* argv)
{
    juce::StringArray arguments;
    int count = 0;
    if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        for (int i = 1; i < count; ++i)
            arguments.add (juce::String (wide[i]));
        LocalFree (wide);
        return arguments;
    }
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
    return arguments;
}

// JUCE's "current executable" is the plug-in's own library when it runs as
// a plug-in; the process's first module is the program itself.
juce::String processProgramName()
{
    wchar_t path[MAX_PATH + 1] = {};
    const auto length = GetModuleFileNameW (nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return juce::File (juce::String (path)).getFileName();
}
#else
juce::String environmentVariable (const char* name)
{
    const char* value = name != nullptr ? std::getenv (name) : nullptr;
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

juce::StringArray programArguments (int argc, const char* const* argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
    return arguments;
}

// JUCE's "current executable" is the plug-in's own library when it runs as
// a plug-in; the kernel's link names the program itself.
juce::String processProgramName()
{
    return juce::File ("/proc/self/exe").getLinkedTarget().getFileName();
}
#endif
} // namespace quenvar::platform
