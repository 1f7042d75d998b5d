#include "RenderRig.h"

#include "support/BankErrorNames.h"
#include "support/Sf2Writer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quenvar::test
{
RenderRig::RenderRig (int channels, Interpolation interpolation) :
    processor (VoicePool::defaultPolyphony, interpolation),
    numChannels (channels)
{
    // The tests of this rig time and measure the voices at the sample: the
    // limiter's delay and ceiling would move and bend what they measure.
    // The limiter has tests of its own (LimiterPathTest, OutputLimiterTest);
    // a test that wants it turns it back on.
    processor.setLimiterOn (false);
    // The tests render as fast as the machine goes, as a host exporting a
    // song does: a big bank's streamed notes wait for the disk, so what a
    // test measures is the sound, never how soon the disk answered.
    processor.setNonRealtime (true);
    processor.prepareToPlay (sampleRate, blockSize);
}

void RenderRig::setParameter (const char* id, float value)
{
    auto* parameter = processor.getParameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::AudioBuffer<float> RenderRig::block (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
{
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    for (const auto& [message, position] : events)
        midi.addEvent (message, position);
    processor.processBlock (buffer, midi);
    return buffer;
}

juce::AudioBuffer<float> RenderRig::blocks (int numBlocks, std::initializer_list<std::pair<juce::MidiMessage, int>> events)
{
    juce::AudioBuffer<float> all (numChannels, numBlocks * blockSize);
    for (int b = 0; b < numBlocks; ++b)
    {
        const auto one = b == 0 ? block (events) : block();
        for (int channel = 0; channel < numChannels; ++channel)
            all.copyFrom (channel, b * blockSize, one, channel, 0, blockSize);
    }
    return all;
}

ChangeCounter::ChangeCounter (juce::ChangeBroadcaster& source) :
    broadcaster (source)
{
    broadcaster.addChangeListener (this);
}

ChangeCounter::~ChangeCounter()
{
    broadcaster.removeChangeListener (this);
}

int ChangeCounter::delivered (int waitMilliseconds)
{
    runMessageLoop (waitMilliseconds);
    broadcaster.dispatchPendingMessages();
    const int count = calls;
    calls = 0;
    return count;
}

bool ChangeCounter::arrivesWithin (int limitMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMilliseconds;
    while (delivered (10) == 0)
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
    return true;
}

namespace
{
// The render tests' banks are SoundFont files in a folder of their own,
// removed when the test program ends.
juce::File bankFile (const juce::String& name)
{
    static const struct Folder
    {
        Folder() { folder.createDirectory(); }
        ~Folder() { folder.deleteRecursively(); }
        juce::File folder = juce::File::createTempFile ("velmora-render-banks");
    } banks;
    return banks.folder.getNonexistentChildFile (name, ".sf2", false);
}

// Volume-envelope stages that last no time at all, and a release in
// timecents (no time for the shortest one, which the reader raises to it).
std::vector<Sf2Writer::Generator> envelopeGenerators (float release)
{
    constexpr int noTime = -32768;
    const int releaseTimecents = release <= minimumRelease ? noTime : (int) std::lround (1200.0 * std::log2 (release));
    return { Sf2Writer::gen (33, noTime), Sf2Writer::gen (34, noTime), Sf2Writer::gen (35, noTime), Sf2Writer::gen (36, noTime), Sf2Writer::gen (38, releaseTimecents) };
}

} // namespace

Sf2Writer::Zone loopedZone (int sample, float release, int keytrack)
{
    auto zone = envelopeGenerators (release);
    zone.push_back (Sf2Writer::gen (54, 1)); // sampleModes: continuous loop
    zone.push_back (Sf2Writer::gen (56, keytrack));
    zone.push_back (Sf2Writer::sample (sample));
    return zone;
}

juce::File writeBank (const Sf2Writer& sf2, const juce::String& name)
{
    const auto file = bankFile (name);
    sf2.writeTo (file);
    return file;
}

void loadBankFile (QuenvarAudioProcessor& processor, const juce::File& file)
{
    auto error = BankError::none;
    if (! processor.loadBank (file, error))
        ADD_FAILURE() << "loading " << file.getFullPathName() << ": " << error;
}

void waitForSfzInstrument (QuenvarAudioProcessor& processor, int index)
{
    const auto bank = processor.getCurrentBank();
    for (int waited = 0; bank != nullptr && bank->sfz != nullptr && bank->sfz->builtList (index) == nullptr && waited < 5000;
         waited += 10)
        juce::Thread::sleep (10);
}

juce::AudioBuffer<float> renderSequence (const juce::File& bank,
                                         const juce::MidiMessageSequence& sequence,
                                         int length,
                                         Interpolation interpolation)
{
    RenderRig rig (2, interpolation);
    rig.setParameter ("reverbMix", 0.0f);
    loadBankFile (rig.processor, bank);
    waitForSfzInstrument (rig.processor);

    juce::AudioBuffer<float> sound (2, length);
    int next = 0;
    for (int start = 0; start < length; start += RenderRig::blockSize)
    {
        const int count = std::min (RenderRig::blockSize, length - start);
        juce::MidiBuffer midi;
        for (; next < sequence.getNumEvents(); ++next)
        {
            const auto& message = sequence.getEventPointer (next)->message;
            const int at = (int) std::lround (message.getTimeStamp() * RenderRig::sampleRate);
            if (at >= start + count)
                break;
            midi.addEvent (message, at - start);
        }
        juce::AudioBuffer<float> view (sound.getArrayOfWritePointers(), 2, start, count);
        rig.processor.processBlock (view, midi);
    }
    return sound;
}

juce::File sineInstruments (const std::vector<PresetEntry>& entries)
{
    Sf2Writer sf2;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const int sample = sf2.addSample (sineTable (44100, 100.0 / (double) (i + 1)), 44100, 60, 0, 44100);
        const int instrument = sf2.addInstrument (entries[i].name, { loopedZone (sample, minimumRelease, 0) });
        sf2.addPreset (entries[i].name, entries[i].bank, entries[i].program, { { Sf2Writer::instrument (instrument) } });
    }
    return writeBank (sf2, "sines");
}

juce::File constantInstrument (float release)
{
    Sf2Writer sf2;
    const int sample = sf2.addSample (constantTable (4800, 0.5f), 44100, 60, 0, 4800);
    const int instrument = sf2.addInstrument ("Constant", { loopedZone (sample, release, 100) });
    sf2.addPreset ("Constant", 0, 0, { { Sf2Writer::instrument (instrument) } });
    return writeBank (sf2, "constant");
}
} // namespace quenvar::test
