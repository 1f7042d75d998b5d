#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quenvar
{
// Renames a folder within the banks folder. Windows refuses to rename a
// folder while any file inside it is open (the bank being played, a virus
// scanner reading a fresh sample, an Explorer window's thumbnails); such a
// hold usually ends within moments, so a refused rename is tried again a
// few times over about a second and a half before it counts as failed.
// Runs on the download thread or at start-up, never on the audio thread.
bool moveFolder (const juce::File& from, const juce::File& to);

// Told about every folder just before it is moved: whoever holds files
// inside it open (the sample cache streaming a bank) lets go of them, since
// Windows would refuse the rename. Set once by the layer that owns those
// files; an empty function removes it.
using FolderMoveListener = std::function<void (const juce::File& folder)>;
void setBeforeFolderMove (FolderMoveListener listener);

// One rename attempt; tests replace it to make renames fail on purpose.
// An empty function restores the real one.
using FolderMoveAttempt = std::function<bool (const juce::File& from, const juce::File& to)>;
void setFolderMoveAttemptForTesting (FolderMoveAttempt attempt);
} // namespace quenvar
