#include "OfflineRenderer.h"

namespace quenvar::render
{
namespace
{
// Below half a 16-bit step the output is silence in any file we write.
constexpr float silenceLevel = 1.0f / 65536.0f;
constexpr double silenceSecondsToStop = 0.1;
constexpr int instrumentBuildTimeoutMs = 120000;
} // namespace

OfflineRenderer::OfflineRenderer (QuenvarAudioProcessor& processorToDrive, double rate, int samplesPerBlock)
    : processor (processorToDrive), sampleRate (rate), blockSize (samplesPerBlock), buffer (2, samplesPerBlock)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    midi.ensureSize (4096);
}

bool OfflineRenderer::waitForSelectedInstrument (int timeoutMs) const
{
    const auto bank = processor.getCurrentBank();
    if (bank == nullptr || bank->sfz == nullptr)
        return true;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (bank->sfz->builtList (processor.getCurrentProgram()) == nullptr)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}

int OfflineRenderer::collectEvents (const MidiTimeline& timeline, size_t& nextEvent, int64_t blockStart, int numSamples, bool& endsAtProgramChange)
{
    // A program change ends the block right after its sample, so that the
    // newly selected instrument can be made ready before anything after it.
    midi.clear();
    endsAtProgramChange = false;
    while (nextEvent < timeline.events.size() && timeline.events[nextEvent].samplePosition < blockStart + numSamples)
    {
        const auto& event = timeline.events[nextEvent++];
        const int offset = (int) (event.samplePosition - blockStart);
        midi.addEvent (event.message, offset);
        if (event.message.isProgramChange())
        {
            endsAtProgramChange = true;
            return offset + 1;
        }
    }
    return numSamples;
}

bool OfflineRenderer::renderBlock (int numSamples, WavOutput& output, juce::String& error)
{
    buffer.setSize (2, numSamples, false, false, true);
    buffer.clear();
    processor.processBlock (buffer, midi);
    midi.clear();

    if (! output.write (buffer, numSamples))
    {
        error = "cannot write the output file";
        return false;
    }
    return true;
}

bool OfflineRenderer::render (const MidiTimeline& timeline, std::optional<double> tailSeconds, WavOutput& output, juce::String& error)
{
    ProgressBar progress;
    const auto maxTail = (int64_t) ((tailSeconds.has_value() ? *tailSeconds : processor.getTailLengthSeconds()) * sampleRate);
    const auto expectedLength = (double) (timeline.lengthInSamples + maxTail / 4 + 1);

    size_t nextEvent = 0;
    int64_t position = 0;

    while (nextEvent < timeline.events.size())
    {
        bool endsWithProgramChange = false;
        const int numSamples = collectEvents (timeline, nextEvent, position, blockSize, endsWithProgramChange);
        if (! renderBlock (numSamples, output, error))
            return false;
        if (endsWithProgramChange && ! waitForSelectedInstrument (instrumentBuildTimeoutMs))
        {
            error = "the selected SFZ instrument was not built in time";
            return false;
        }
        position += numSamples;
        progress.update ((double) position / expectedLength);
    }

    // The tail.
    const auto tailEnd = position + maxTail;
    const auto silentSamplesToStop = (int64_t) (silenceSecondsToStop * sampleRate);
    int64_t silentRun = 0;
    while (position < tailEnd)
    {
        const int numSamples = (int) std::min<int64_t> (blockSize, tailEnd - position);
        if (! renderBlock (numSamples, output, error))
            return false;
        position += numSamples;
        progress.update ((double) position / expectedLength);

        if (tailSeconds.has_value())
            continue;
        const bool silent = buffer.getMagnitude (0, numSamples) < silenceLevel;
        silentRun = silent ? silentRun + numSamples : 0;
        if (silentRun >= silentSamplesToStop)
            break;
    }
    progress.update (1.0);
    return true;
}
} // namespace quenvar::render
