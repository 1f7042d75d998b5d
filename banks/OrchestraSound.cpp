/*
 * The synthesiser's single sound claims every note and channel, and hands out its current bank
 * through an atomic shared-pointer load.
 */
#include "OrchestraSound.h"

namespace quenvar
{
OrchestraSound::OrchestraSound (std::shared_ptr<SF2File> bankToPlay, juce::Synthesiser* owner)
    : bank (std::move (bankToPlay)), synth (owner)
{
}

bool OrchestraSound::appliesToNote (int)
{
    return true;
}

bool OrchestraSound::appliesToChannel (int)
{
    return true;
}

std::shared_ptr<SF2File> OrchestraSound::currentBank() const
{
    return std::atomic_load (&bank);
}
} // namespace quenvar
