/*
 * Drives an Instrument directly, as a host would, so tests can render banks sample for sample. The
 * constructor zeroes the reverb mix and gain parameters, turns the limiter off, reads the bank and
 * builds preset 0. Each play call then runs whole 64-sample blocks, hands each block the events
 * that fall inside it, and collects the output. `played` carries the sample count across calls, so
 * event times are absolute from the rig's first block. renderOffline and sameSamples build on this
 * to compare two renders bit for bit.
 */
#include "StreamingRig.h"

#include "banks/BankReader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quenvar::test
{
StreamingRig::StreamingRig (const juce::File& bankFile, Interpolation interpolation)
    : instrument (parameters.live(), 32, interpolation)
{
    parameters.set (Parameter::reverbMix, 0.0f);
    parameters.set (Parameter::gain, 0.0f);
    instrument.setLimiterOn (false);
    BankError error = BankError::none;
    bank = readBank (bankFile, error);
    // EXPECT_NE records the failure but does not stop the test. On a null bank the constructor
    // returns with the instrument never prepared, so callers check `bank` before relying on the
    // rig.
    EXPECT_NE (bank, nullptr) << bankFile.getFullPathName();
    if (bank == nullptr)
        return;
    instrument.prepare (sampleRate, blockSize);
    instrument.setBank (bank, {});
    instrument.selectPreset (0);
    instrument.buildSelectedInstrument();
}

juce::AudioBuffer<float> StreamingRig::play (int numSamples, const std::vector<Event>& events)
{
    // Rounds up to whole blocks. For example, numSamples 100 gives (100 + 63) / 64 = 2 blocks and
    // a 128-sample result; numSamples 0 gives an empty buffer.
    const int numBlocks = (numSamples + blockSize - 1) / blockSize;
    juce::AudioBuffer<float> all (2, numBlocks * blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < numBlocks; ++b, played += blockSize)
    {
        midi.clear();
        // Only events inside [played, played + 64) are taken, at their offset within the block.
        // Events earlier than `played` are dropped, so the same full event list can be passed on
        // every call. For example, with played 2944, an event at 3000 lands at offset 56.
        for (const auto& [message, at] : events)
            if (at >= played && at < played + blockSize)
                midi.addEvent (message, (int) (at - played));
        // Cleared each block so every block starts from silence, whatever process leaves in the
        // buffer.
        buffer.clear();
        instrument.process (buffer, midi);
        for (int c = 0; c < 2; ++c)
            all.copyFrom (c, b * blockSize, buffer, c, 0, blockSize);
    }
    return all;
}

juce::AudioBuffer<float> renderOffline (const juce::File& bankFile, const std::vector<StreamingRig::Event>& events, int numSamples,
                                        Interpolation interpolation)
{
    StreamingRig rig (bankFile, interpolation);
    rig.setOffline (true);
    return rig.play (numSamples, events);
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (c) + i, b.getReadPointer (c) + i, sizeof (float)) != 0)
            {
                // Only the first mismatch is reported; the scan stops there.
                ADD_FAILURE() << "first difference: channel " << c << ", sample " << i << ": " << a.getSample (c, i) << " against "
                              << b.getSample (c, i);
                return false;
            }
    return true;
}
} // namespace quenvar::test
