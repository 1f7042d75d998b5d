// Hostile input for the SoundFont reader: no input may read outside the file,
// crash or hang; a failed read ends with one of the reader's codes, and a
// successful one holds only regions that keep the model's invariants.
#include "banks/sf2/Sf2Numbers.h"
#include "banks/sf2/SoundFontReader.h"

#include <cstdlib>
#include <set>

namespace
{
const std::set<quenvar::BankError>& readerCodes()
{
    using quenvar::BankError;
    static const std::set<BankError> codes {
        BankError::cannotRead,
        BankError::notSoundFont,
        BankError::missingChunks,
        BankError::corruptHeaders,
        BankError::corruptZones,
        BankError::noPresets,
    };
    return codes;
}

void require (bool condition)
{
    if (! condition)
        std::abort();
}

void checkRegion (const quenvar::Region& r, const quenvar::SF2File& bank)
{
    require (r.loKey <= r.hiKey && r.loVel <= r.hiVel);
    require (r.samples != nullptr && r.length >= 1);

    const auto* begin = static_cast<const char*> (bank.fileData.getData());
    const auto* end = begin + bank.fileData.getSize();
    require (reinterpret_cast<const char*> (r.samples) >= begin);
    require (reinterpret_cast<const char*> (r.samples + r.length) <= end);

    require ((0 <= r.loopStart && r.loopStart < r.loopEnd && r.loopEnd <= r.length)
             || (r.loopStart == 0 && r.loopEnd == 0));
    require (r.release >= 0.015f && r.sampleRate >= 100.0);

    // Touch both ends of the window so the sanitizer sees any stray pointer.
    volatile int16_t first = r.samples[0];
    volatile int16_t last = r.samples[r.length - 1];
    (void) first;
    (void) last;

    // The modulators lie in the bank's own memory; so do 24-bit low bytes.
    const auto& modulators = r.synthesis.modulators;
    require (modulators.count == 0
             || (modulators.begin() >= bank.modulators.data()
                 && modulators.end() <= bank.modulators.data() + bank.modulators.size()));
    for (const auto& m : modulators)
        require (m.destination < quenvar::sf2::numGenerators);

    if (r.synthesis.lowBytes != nullptr)
    {
        volatile uint8_t firstLow = r.synthesis.lowBytes[0];
        volatile uint8_t lastLow = r.synthesis.lowBytes[r.length - 1];
        (void) firstLow;
        (void) lastLow;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    quenvar::SF2File bank;
    auto error = quenvar::BankError::none;
    const bool ok = quenvar::readSoundFont (bank, juce::MemoryBlock (data, size), "/fuzz/input.sf2", error);

    if (! ok)
    {
        require (readerCodes().count (error) == 1);
        return 0;
    }

    require (error == quenvar::BankError::none);
    require (! bank.presets.empty() && bank.presetRegions.size() == bank.presets.size());

    for (size_t i = 0; i < bank.presets.size(); ++i)
        for (const auto& region : bank.regionsForPreset ((int) i))
            checkRegion (region, bank);

    return 0;
}
