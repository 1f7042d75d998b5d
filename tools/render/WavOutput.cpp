#include "WavOutput.h"

namespace quenvar::render
{
namespace
{
// The file is written in large pieces: a render's output runs to megabytes,
// and each block of it is only a few kilobytes.
constexpr size_t fileBufferBytes = 1 << 20;
} // namespace

WavOutput::WavOutput (const juce::File& target, double sampleRate, int bitsPerSample) :
    temporary (target)
{
    if (target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return;

    auto stream = temporary.getFile().createOutputStream (fileBufferBytes);
    if (stream == nullptr || ! stream->openedOk())
        return;

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, 2, bitsPerSample, {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns it now
}

bool WavOutput::write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    return writer != nullptr && writer->writeFromAudioSampleBuffer (buffer, startSample, numSamples);
}

bool WavOutput::commit()
{
    if (writer == nullptr)
        return false;

    // Deleting the writer finishes the header and closes the file.
    writer.reset();
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace quenvar::render
