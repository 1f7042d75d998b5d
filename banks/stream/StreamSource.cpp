/*
 * Builds and reads the sources that streamed recordings fill their bodies from. The two factories
 * check the file, record its frame count, channels, rate and first loop, and return null when it
 * cannot be used; the constructor records the size and modification time that open compares
 * against later. read checks the range, opens the file when needed, then hands off to readRaw
 * (little-endian byte pairs to mono frames) or readDecoded (the shared decoder's floats through
 * toSixteenBitFrame). close drops the handles and scratch buffers, so the next read opens the file
 * again only while it still matches.
 */
#include "banks/stream/StreamSource.h"

#include "banks/stream/FrameConversion.h"

#include <limits>
#include <mutex>

namespace quenvar
{
// Size and modification time are taken here, once, and fileUnchanged compares against them for the
// source's whole life.
StreamSource::StreamSource (const juce::File& file, bool rawFrames)
    : source (file),
      raw (rawFrames),
      fileSize (file.getSize()),
      modified (file.getLastModificationTime())
{
}

namespace
{
// One set of formats for every source: they hold no state of a file, and
// making them for each of thousands of recordings costs more than reading
// the recordings' heads.
juce::AudioFormatManager& sharedFormats()
{
    static juce::AudioFormatManager formats;
    static std::once_flag registered;
    // call_once registers the formats a single time even when several threads ask for the manager
    // first.
    std::call_once (registered, [] { formats.registerBasicFormats(); });
    return formats;
}
} // namespace

std::unique_ptr<StreamSource> StreamSource::forAudioFile (const juce::File& file)
{
    std::unique_ptr<StreamSource> made (new StreamSource (file, false));
    if (! made->open())
        return nullptr;

    const auto& reader = *made->decoder;
    const auto length = reader.lengthInSamples;
    // Rejects empty files and lengths that do not fit a signed 32-bit count, such as 2^31 frames.
    if (length <= 0 || length >= (juce::int64) std::numeric_limits<int32_t>::max())
        return nullptr;

    auto& facts = made->info;
    facts.numFrames = length;
    // Mono stays one channel; any wider file counts as two, and only its first two channels are
    // read.
    facts.numChannels = reader.numChannels <= 1 ? 1 : 2;
    // A rate of 100 Hz or less, including zero, falls back to 44100.
    facts.sampleRate = reader.sampleRate > 100.0 ? reader.sampleRate : 44100.0;
    const auto& metadata = reader.metadataValues;
    // Only the first loop is used; with no loop count, or a missing start or end key, the value
    // stays -1.
    if (metadata.getValue ("NumSampleLoops", "0").getIntValue() > 0)
    {
        facts.loopStart = metadata.getValue ("Loop0Start", "-1").getLargeIntValue();
        facts.loopEnd = metadata.getValue ("Loop0End", "-1").getLargeIntValue();
    }
    return made;
}

std::unique_ptr<StreamSource> StreamSource::forRawFrames (const juce::File& file, int64_t byteOffset, int64_t numFrames, double sampleRate)
{
    std::unique_ptr<StreamSource> made (new StreamSource (file, true));
    // The run must lie inside the file: 100 frames at offset 512 need bytes 512 to 711, so the
    // file must be at least 712 bytes long. The file is not opened here.
    if (numFrames <= 0 || byteOffset < 0 || byteOffset + numFrames * 2 > made->fileSize)
        return nullptr;

    made->byteOffset = byteOffset;
    made->info.numFrames = numFrames;
    made->info.sampleRate = sampleRate;
    return made;
}

juce::String StreamSource::keyOf (const juce::File& file, int64_t byteOffset, int64_t numFrames)
{
    auto text = file.getFullPathName() + "|" + juce::String (file.getSize()) + "|" + juce::String (file.getLastModificationTime().toMilliseconds());
    // Raw runs append offset and length, for example "|512+100", so two samples of one file get
    // different keys; audio files keep the default -1 and get no suffix.
    if (byteOffset >= 0)
        text << "|" << juce::String (byteOffset) << "+" << juce::String (numFrames);
    return text;
}

bool StreamSource::fileUnchanged() const
{
    return source.getSize() == fileSize && source.getLastModificationTime() == modified;
}

bool StreamSource::open()
{
    // An open handle is kept even if the file changes later; only opening it again is refused.
    if (decoder != nullptr || rawStream != nullptr)
        return true;
    if (! fileUnchanged())
        return false;

    if (raw)
    {
        auto stream = std::make_unique<juce::FileInputStream> (source);
        if (! stream->openedOk())
            return false;
        rawStream = std::move (stream);
        return true;
    }

    decoder.reset (sharedFormats().createReaderFor (source));
    return decoder != nullptr;
}

void StreamSource::close()
{
    decoder.reset();
    rawStream.reset();
    scratch = juce::AudioBuffer<float>();
    rawScratch.free();
    rawScratchSize = 0;
}

bool StreamSource::read (int64_t start, int count, int16_t* const* dest)
{
    if (count <= 0)
        return true;
    // A count of zero or less returns true before any range check or open.
    if (start < 0 || start + count > info.numFrames || ! open())
        return false;
    // Raw sources are mono, so only dest[0] is written.
    return raw ? readRaw (start, count, dest[0]) : readDecoded (start, count, dest);
}

bool StreamSource::readRaw (int64_t start, int count, int16_t* dest)
{
    const auto bytes = (size_t) count * 2;
    // The byte buffer only grows, so repeated chunk reads of one size allocate once.
    if (rawScratchSize < bytes)
    {
        rawScratch.malloc (bytes);
        rawScratchSize = bytes;
    }

    if (! rawStream->setPosition (byteOffset + start * 2) || rawStream->read (rawScratch.get(), (int) bytes) != (int) bytes)
        return false;

    const auto* in = reinterpret_cast<const uint8_t*> (rawScratch.get());
    for (int i = 0; i < count; ++i)
        dest[i] = (int16_t) (uint16_t) (in[2 * i] | (in[2 * i + 1] << 8));
    return true;
}

bool StreamSource::readDecoded (int64_t start, int count, int16_t* const* dest)
{
    // Reuses the allocation when it is big enough, so each chunk does not allocate; old contents
    // are not kept.
    scratch.setSize (info.numChannels, count, false, false, true);
    if (! decoder->read (scratch.getArrayOfWritePointers(), info.numChannels, start, count))
        return false;

    for (int c = 0; c < info.numChannels; ++c)
    {
        const float* in = scratch.getReadPointer (c);
        for (int i = 0; i < count; ++i)
            dest[c][i] = toSixteenBitFrame (in[i]);
    }
    return true;
}
} // namespace quenvar
