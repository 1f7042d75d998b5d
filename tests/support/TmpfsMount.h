#pragma once

#include <juce_core/juce_core.h>

namespace quenvar::test
{
// A small tmpfs mounted on a folder for as long as it lives, so that a test
// can fill a disk for real without touching a real one. Mounting needs root
// or CAP_SYS_ADMIN; where the system refuses, refusal() says why and the
// test skips. The folder is unmounted again on destruction, lazily if
// something still holds it open, before any owner of the folder removes it.
class TmpfsMount
{
public:
    TmpfsMount (const juce::File& folder, juce::int64 sizeBytes);
    ~TmpfsMount();

    bool isMounted() const { return mounted; }
    juce::String refusal() const { return refusalText; }

    // Writes one filler file on the volume until the volume takes no more
    // (the write fails with ENOSPC); returns the bytes it wrote.
    juce::int64 fill() const;

private:
    juce::File mountPoint;
    bool mounted = false;
    juce::String refusalText;

    JUCE_DECLARE_NON_COPYABLE (TmpfsMount)
};
} // namespace quenvar::test
