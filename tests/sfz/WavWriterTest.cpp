/*
 * Writes WAV files with the test WavWriter and reads them back through JUCE's own WAV reader, so
 * the writer is checked against an independent decoder. Each case varies encoding, channel count
 * and loop. It then compares frame and channel counts, rate, bit depth, one sample per channel and
 * the loop metadata JUCE reports.
 */
#include "support/WavWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using quenvar::test::sineWave;
using quenvar::test::WavWriter;

TEST (WavWriter, JuceReadsFramesChannelsAndLoop)
{
    // A unique temporary path becomes the folder for the written file; it is removed at the end.
    const auto folder = juce::File::createTempFile ("velmora-wav");
    folder.createDirectory();

    struct Case
    {
        WavWriter::Encoding encoding;
        int channels;
        bool loop;
        unsigned int bits;
    };
    const Case cases[] = {
        { WavWriter::Encoding::int16, 1, true, 16 },
        { WavWriter::Encoding::int16, 2, false, 16 },
        { WavWriter::Encoding::int24, 3, true, 24 },
        { WavWriter::Encoding::float32, 1, false, 32 },
    };

    juce::WavAudioFormat format;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels, " + juce::String (c.bits) + " bits");
        WavWriter wav;
        for (int channel = 0; channel < c.channels; ++channel)
            wav.channels.push_back (sineWave (1001, 441.0 * (channel + 1), 48000.0, 0.5f));
        wav.sampleRate = 48000;
        wav.encoding = c.encoding;
        if (c.loop)
            wav.loop = WavWriter::Loop { 10, 900 };

        // Every case overwrites the same file.
        const auto file = folder.getChildFile ("test.wav");
        ASSERT_TRUE (wav.writeTo (file));

        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, (unsigned int) c.channels);
        EXPECT_EQ (reader->lengthInSamples, 1001);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        EXPECT_EQ (reader->bitsPerSample, c.bits);

        juce::AudioBuffer<float> buffer (c.channels, 1001);
        ASSERT_TRUE (reader->read (&buffer, 0, 1001, 0, true, true));
        for (int channel = 0; channel < c.channels; ++channel)
            EXPECT_NEAR (buffer.getSample (channel, 25), wav.channels[(size_t) channel][25], 1.0e-4f);

        const auto& metadata = reader->metadataValues;
        // Loops reach JUCE's metadata; a file without a loop must report zero loops.
        EXPECT_EQ (metadata.getValue ("NumSampleLoops", "0").getIntValue(), c.loop ? 1 : 0);
        if (c.loop)
        {
            EXPECT_EQ (metadata.getValue ("Loop0Start", ""), "10");
            EXPECT_EQ (metadata.getValue ("Loop0End", ""), "900");
        }
    }
    folder.deleteRecursively();
}
