/*
 * Encodes the float frames of a WavWriter into a FLAC or Ogg Vorbis file with JUCE's writers. The
 * frames are first copied into an AudioBuffer, then the file is recreated and handed to the
 * format's writer.
 */
#include "CompressedSampleWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace quenvar::test
{
namespace
{
std::unique_ptr<juce::AudioFormat> formatFor (CompressedFormat format)
{
    // Any value other than flac yields Ogg Vorbis.
    if (format == CompressedFormat::flac)
        return std::make_unique<juce::FlacAudioFormat>();
    return std::make_unique<juce::OggVorbisAudioFormat>();
}
} // namespace

bool writeCompressed (const WavWriter& frames, CompressedFormat format, const juce::File& file)
{
    if (frames.channels.empty())
        return false;

    const auto numChannels = (int) frames.channels.size();
    // The frame count comes from the first channel; every channel is read for that many frames, so
    // none may be shorter.
    const auto numFrames = (int) frames.channels.front().size();
    juce::AudioBuffer<float> audio (numChannels, numFrames);
    for (int c = 0; c < numChannels; ++c)
        audio.copyFrom (c, 0, frames.channels[(size_t) c].data(), numFrames);

    // A JUCE FileOutputStream on an existing file writes at its end, so the old file is deleted
    // first.
    file.deleteFile();
    auto out = file.createOutputStream();
    if (out == nullptr)
        return false;

    auto audioFormat = formatFor (format);
    // For Vorbis the last quality option is used, which is the highest; FLAC takes index 0.
    const int quality = format == CompressedFormat::oggVorbis ? audioFormat->getQualityOptions().size() - 1 : 0;
    std::unique_ptr<juce::AudioFormatWriter> writer (audioFormat->createWriterFor (out.get(), frames.sampleRate, (unsigned int) numChannels, 16, {}, quality));
    if (writer == nullptr)
        return false;
    // Released only after the writer exists. If createWriterFor fails, `out` still owns the stream
    // and frees it.
    out.release(); // the writer owns the stream now

    return writer->writeFromAudioSampleBuffer (audio, 0, numFrames);
}
} // namespace quenvar::test
