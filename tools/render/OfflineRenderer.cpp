#include "OfflineRenderer.h"

namespace quenvar::render
{
namespace
{
// Below half a 16-bit step the output is silence in any file we write.
constexpr float silenceLevel = 1.0f / 65536.0f;
constexpr double silenceSecondsToStop = 0.1;
} // namespace

OfflineRenderer::OfflineRenderer (Instrument& instrumentToDrive, double rate, int samplesPerBlock)
    : instrument (instrumentToDrive), sampleRate (rate), blockSize (samplesPerBlock), buffer (2, samplesPerBlock)
{
    instrument.prepare (sampleRate, std::max (blockSize, Instrument::defaultMaximumBlockSize));
    // A render may wait for the disk: streamed recordings sound exactly as
    // recordings held whole.
    instrument.getVoicePool().setOffline (true);
    midi.ensureSize (4096);
}

// The instrument applies every program change of a block before it renders
// any of the block's notes. So that a program change still acts exactly where
// it stands in the file (after everything before it, even at the same
// sample, and before everything after it), a run of program changes gets a
// block of its own that holds no samples: the block before ends just ahead of
// it and the block after starts at the same sample. No event's position is
// ever changed; between the two, an SFZ instrument can be made ready (every
// part's, in parts mode).
OfflineRenderer::Block OfflineRenderer::collectEvents (const MidiTimeline& timeline, size_t& nextEvent, int64_t blockStart, int maxSamples)
{
    const auto& events = timeline.events;
    const auto isProgramChangeHere = [&] (size_t index)
    {
        return index < events.size() && events[index].samplePosition == blockStart && events[index].message.isProgramChange();
    };

    midi.clear();
    if (isProgramChangeHere (nextEvent))
    {
        while (isProgramChangeHere (nextEvent))
            midi.addEvent (events[nextEvent++].message, 0);
        return { 0, true };
    }

    while (nextEvent < events.size() && events[nextEvent].samplePosition < blockStart + maxSamples)
    {
        const auto& event = events[nextEvent];
        jassert (event.samplePosition >= blockStart);
        const int offset = (int) (event.samplePosition - blockStart);
        if (event.message.isProgramChange())
            return { offset, false };
        midi.addEvent (event.message, offset);
        ++nextEvent;
    }
    return { maxSamples, false };
}

bool OfflineRenderer::renderBlock (int numSamples, WavOutput& output, juce::String& error)
{
    buffer.setSize (2, numSamples, false, false, true);
    buffer.clear();
    instrument.process (buffer, midi);
    midi.clear();

    const int dropped = (int) std::min<int64_t> (samplesToDrop, numSamples);
    samplesToDrop -= dropped;
    if (numSamples > dropped && ! output.write (buffer, dropped, numSamples - dropped))
    {
        error = "cannot write the output file";
        return false;
    }
    samplesWritten += numSamples - dropped;
    return true;
}

// The samples the latency held back, rendered after everything else.
bool OfflineRenderer::renderLatency (WavOutput& output, juce::String& error)
{
    for (int remaining = instrument.getLatencySamples(); remaining > 0;)
    {
        const int numSamples = std::min (blockSize, remaining);
        if (! renderBlock (numSamples, output, error))
            return false;
        remaining -= numSamples;
    }
    return true;
}

// Judged on the sound as it left the gain, before any delay, so that the
// render stops where it would without the limiter.
bool OfflineRenderer::isSilent (int numSamples) const
{
    const float magnitude = instrument.getLatencySamples() > 0 ? instrument.getPeakBeforeLimiter()
                                                               : buffer.getMagnitude (0, numSamples);
    return magnitude < silenceLevel;
}

bool OfflineRenderer::render (const MidiTimeline& timeline, std::optional<double> tailSeconds, WavOutput& output, juce::String& error)
{
    samplesToDrop = instrument.getLatencySamples();
    ProgressBar progress;
    const auto maxTail = (int64_t) ((tailSeconds.has_value() ? *tailSeconds : Instrument::tailLengthSeconds) * sampleRate);
    const auto expectedLength = (double) (timeline.lengthInSamples + maxTail / 4 + 1);

    size_t nextEvent = 0;
    int64_t position = 0;
    instrument.buildPartInstruments();

    while (nextEvent < timeline.events.size())
    {
        const auto block = collectEvents (timeline, nextEvent, position, blockSize);
        if (! renderBlock (block.numSamples, output, error))
            return false;
        if (block.selectsInstrument)
            instrument.buildPartInstruments();
        position += block.numSamples;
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
        silentRun = isSilent (numSamples) ? silentRun + numSamples : 0;
        if (silentRun >= silentSamplesToStop)
            break;
    }
    if (! renderLatency (output, error))
        return false;
    progress.update (1.0);
    return true;
}
} // namespace quenvar::render
