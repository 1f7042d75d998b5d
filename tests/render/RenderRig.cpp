#include "RenderRig.h"

namespace juce
{
// One step of JUCE's message loop; its headers keep it private.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace quenvar::test
{
void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        if (milliseconds > 0)
            juce::Thread::sleep (2);
    } while (juce::Time::getMillisecondCounter() < end);
}

RenderRig::RenderRig (int channels) : numChannels (channels)
{
    processor.prepareToPlay (sampleRate, blockSize);
}

void RenderRig::setParameter (const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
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

ChangeCounter::ChangeCounter (juce::ChangeBroadcaster& source) : broadcaster (source)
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

std::shared_ptr<SF2File> sineInstruments (const std::vector<PresetEntry>& entries)
{
    SyntheticBank builder;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const int table = builder.addTable (sineTable (44100, 100.0 / (double) (i + 1)));
        Region region;
        region.keytrack = 0.0f;
        region.loopStart = 0;
        region.loopEnd = 44100;
        region.loopMode = 1;
        builder.addInstrument (entries[i].name, entries[i].bank, entries[i].program, { { table, region } });
    }
    return builder.build();
}

std::shared_ptr<SF2File> constantInstrument (float release)
{
    SyntheticBank builder;
    const int table = builder.addTable (constantTable (4800, 0.5f));
    Region region;
    region.loopStart = 0;
    region.loopEnd = 4800;
    region.loopMode = 1;
    region.release = release;
    builder.addInstrument ("Constant", 0, 0, { { table, region } });
    return builder.build();
}
} // namespace quenvar::test
