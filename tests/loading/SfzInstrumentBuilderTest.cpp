/*
 * Tests decoding sample files into 16-bit buffers and turning SFZ region definitions into playable
 * regions. decodeSampleFile reads a file through a JUCE format manager and keeps its rate, its
 * first loop and at most two channels. regionFromDefinition cuts a window from a decoded buffer
 * and chooses its loop. buildSfzInstrument builds one instrument of an SfzInstrumentStore per call
 * and shares one decoded copy per file through the store's cache. Each test writes its files into
 * a temporary fixture folder.
 */
#include "banks/sfz/SfzInstrumentBuilder.h"
#include "banks/sfz/SfzSampleDecoder.h"
#include "support/CompressedSampleWriter.h"
#include "support/SfzFixture.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
// What a 16-bit file value becomes after decoding: the framework reads it as
// value / 32768, and the decoder scales by 32767.
int16_t redecoded (int value)
{
    // For example, 16384 gives 16384 / 32768 x 32767 = 16383.5, which rounds to 16384, while 32767
    // gives 32766.
    return (int16_t) std::lround (value / 32768.0 * 32767.0);
}

std::vector<float> ramp (int frames, float from, float step)
{
    std::vector<float> values ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        values[(size_t) i] = from + step * (float) i;
    return values;
}

SampleBuffer bufferOf (int frames, int64_t loopStart = -1, int64_t loopEnd = -1)
{
    SampleBuffer sample;
    // Every frame holds the constant 1000, so only offsets, lengths and loops matter in the region
    // tests.
    sample.samples.assign ((size_t) frames, 1000);
    // The region tests check that this rate is copied into each region.
    sample.sampleRate = 22050.0;
    sample.loopStart = loopStart;
    sample.loopEnd = loopEnd;
    return sample;
}

struct Formats
{
    // Registering the basic formats lets the manager open the WAV, FLAC and Ogg Vorbis files these
    // tests write.
    Formats() { manager.registerBasicFormats(); }
    juce::AudioFormatManager manager;
};
} // namespace

TEST (SampleDecoding, MonoAndStereoFilesKeepTheirChannelsWiderOnesTheirFirstTwo)
{
    SfzFixture fixture;
    Formats formats;

    WavWriter mono;
    mono.channels = { { 0.5f, -0.25f, 0.0f, 1.0f } };
    // Writing at 48000 Hz shows that the rate is read from the file.
    mono.sampleRate = 48000;
    mono.writeTo (fixture.folder().getChildFile ("mono.wav"));

    WavWriter stereo;
    stereo.channels = { { 0.5f, -0.5f, 0.25f }, { 0.25f, 0.5f, 0.25f } };
    stereo.writeTo (fixture.folder().getChildFile ("stereo.wav"));

    WavWriter four;
    four.encoding = WavWriter::Encoding::float32;
    // Four float channels with values above 1.0. Only the first two channels survive, and 1.5
    // clamps to 32767.
    four.channels = { { 0.5f, 1.5f }, { 0.0f, 1.5f }, { 1.0f, -1.0f }, { 1.0f, -1.0f } };
    four.writeTo (fixture.folder().getChildFile ("four.wav"));

    const auto m = decodeSampleFile (formats.manager, fixture.folder().getChildFile ("mono.wav"));
    ASSERT_NE (m, nullptr);
    EXPECT_EQ (m->numChannels, 1);
    // -8192 decodes to -8191.75, which rounds to -8192; 0 stays 0.
    EXPECT_EQ (m->samples, (std::vector<int16_t> { redecoded (16384), redecoded (-8192), 0, redecoded (32767) }));
    EXPECT_EQ (m->sampleRate, 48000.0);
    EXPECT_EQ (m->loopStart, -1);
    EXPECT_EQ (m->loopEnd, -1);

    const auto s = decodeSampleFile (formats.manager, fixture.folder().getChildFile ("stereo.wav"));
    ASSERT_NE (s, nullptr);
    ASSERT_EQ (s->numChannels, 2);
    ASSERT_EQ (s->numFrames(), 3);
    EXPECT_EQ (s->samples, (std::vector<int16_t> { redecoded (16384), redecoded (-16384), redecoded (8192), redecoded (8192), redecoded (16384), redecoded (8192) }))
        << "every left frame, then every right frame";
    // Channel 1 starts three samples into the buffer, right after the three left frames.
    EXPECT_EQ (s->channel (1), s->samples.data() + 3);

    const auto f = decodeSampleFile (formats.manager, fixture.folder().getChildFile ("four.wav"));
    ASSERT_NE (f, nullptr);
    EXPECT_EQ (f->numChannels, 2);
    EXPECT_EQ (f->samples, (std::vector<int16_t> { 16384, 32767, 0, 32767 })) << "only the first two channels, clamped";
}

TEST (SampleDecoding, KeepsTheFilesFirstLoopAndRefusesWhatCannotBePlayed)
{
    SfzFixture fixture;
    Formats formats;

    WavWriter looped;
    looped.channels = { ramp (100, 0.0f, 0.001f) };
    // The loop is written as frames 10 and 89 and must read back unchanged.
    looped.loop = WavWriter::Loop { 10, 89 };
    looped.writeTo (fixture.folder().getChildFile ("looped.wav"));

    const auto sample = decodeSampleFile (formats.manager, fixture.folder().getChildFile ("looped.wav"));
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->loopStart, 10);
    EXPECT_EQ (sample->loopEnd, 89);

    WavWriter empty;
    empty.channels = { {} };
    empty.writeTo (fixture.folder().getChildFile ("empty.wav"));
    fixture.write ("text.wav", "not a sound file");

    // An empty file, a text file with a .wav name and a missing file each give null.
    for (const char* name : { "empty.wav", "text.wav", "missing.wav" })
        EXPECT_EQ (decodeSampleFile (formats.manager, fixture.folder().getChildFile (name)), nullptr) << name;
}

TEST (RegionFromDefinition, WindowIsClampedIntoTheSample)
{
    const auto sample = bufferOf (100);
    struct Case
    {
        const char* what;
        int64_t offset, end;
        int32_t first, length;
    };
    // Each case gives the definition's offset and end and the expected first frame and length in a
    // 100-frame sample. The end frame is included, so 10 to 19 gives 10 frames, and an end of -1
    // means up to the end of the sample.
    const Case cases[] = {
        { "whole file", 0, -1, 0, 100 },
        { "offset and end inside", 10, 19, 10, 10 },
        { "offset beyond the end: the last frame", 500, -1, 99, 1 },
        { "end before offset: one frame", 40, 20, 40, 1 },
        { "end beyond the file", 90, 1000, 90, 10 },
        { "negative offset", -5, 4, 0, 5 },
    };
    for (const auto& c : cases)
    {
        SfzRegionDef definition;
        // Root key and attenuation are set only to show that the template passes through to the
        // region.
        definition.region.rootKey = 72;
        definition.region.attenuation = 6.0f;
        definition.offset = c.offset;
        definition.end = c.end;

        const auto region = regionFromDefinition (definition, sample);
        EXPECT_EQ (region.samples, sample.samples.data() + c.first) << c.what;
        EXPECT_EQ (region.length, c.length) << c.what;
        EXPECT_EQ (region.sampleRate, 22050.0) << c.what;
        EXPECT_EQ (region.rootKey, 72) << "the template is kept";
        EXPECT_EQ (region.attenuation, 6.0f);
    }
}

TEST (RegionFromDefinition, LoopChoiceAndValidity)
{
    struct Case
    {
        const char* what;
        int32_t mode;
        int64_t loopStart, loopEnd; // the definition's
        int64_t fileStart, fileEnd; // the sample's own loop
        int64_t offset;
        int32_t expectedStart, expectedEnd;
        uint8_t expectedMode;
    };
    // Mode and points of -1 mean unset. Expected ends are one past the last loop frame, so a loop
    // ending on frame 89 gives 90, and points are counted from the offset, so 20 to 29 with offset
    // 5 gives 15 to 25.
    const Case cases[] = {
        { "no mode, file loop: continuous", -1, -1, -1, 10, 89, 0, 10, 90, 1 },
        { "no mode, no file loop: none", -1, -1, -1, -1, -1, 0, 0, 0, 0 },
        { "no mode, file loop backwards: none", -1, -1, -1, 50, 20, 0, 0, 0, 0 },
        { "mode 0 ignores the file loop", 0, -1, -1, 10, 89, 0, 0, 0, 0 },
        { "until release with the file's points", 3, -1, -1, 10, 89, 0, 10, 90, 3 },
        { "own points win", 1, 20, 29, 10, 89, 0, 20, 30, 1 },
        { "own start, file end", 1, 20, -1, 10, 89, 0, 20, 90, 1 },
        { "relative to the offset", 1, 20, 29, -1, -1, 5, 15, 25, 1 },
        { "starting before the offset: dropped", 1, 2, 29, -1, -1, 5, 0, 0, 0 },
        { "one frame long: dropped", 1, 20, 20, -1, -1, 0, 0, 0, 0 },
        { "two frames: kept", 1, 20, 21, -1, -1, 0, 20, 22, 1 },
        { "ending past the window: dropped", 1, 20, 100, -1, -1, 0, 0, 0, 0 },
        { "ending on the last frame: kept", 1, 20, 99, -1, -1, 0, 20, 100, 1 },
        { "mode without any points: dropped", 1, -1, -1, -1, -1, 0, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto sample = bufferOf (100, c.fileStart, c.fileEnd);
        SfzRegionDef definition;
        // The template's own loop is nonzero, which shows that the definition and the file, not
        // the template, decide the loop.
        definition.region.loopMode = 1;
        definition.region.loopStart = 7;
        definition.region.loopEnd = 8;
        definition.loopMode = c.mode;
        definition.loopStart = c.loopStart;
        definition.loopEnd = c.loopEnd;
        definition.offset = c.offset;

        const auto region = regionFromDefinition (definition, sample);
        EXPECT_EQ (region.loopStart, c.expectedStart) << c.what;
        EXPECT_EQ (region.loopEnd, c.expectedEnd) << c.what;
        EXPECT_EQ (region.loopMode, c.expectedMode) << c.what;
    }
}

TEST (SfzInstrumentBuilding, SharesDecodedFilesSkipsBrokenOnesAndBuildsOnce)
{
    SfzFixture fixture;
    WavWriter wav;
    wav.channels = { ramp (50, 0.0f, 0.01f) };
    wav.writeTo (fixture.folder().getChildFile ("shared.wav"));
    const auto missing = fixture.folder().getChildFile ("missing.wav");

    const auto definition = [] (const juce::File& file, int64_t offset)
    {
        SfzRegionDef d;
        d.samplePath = file.getFullPathName();
        d.offset = offset;
        return d;
    };
    const auto shared = fixture.folder().getChildFile ("shared.wav");

    // Instrument 0 uses shared.wav twice and the missing file once. Instrument 1 uses the missing
    // file and then shared.wav again.
    SfzInstrumentStore store ({ { definition (shared, 0), definition (missing, 0), definition (shared, 10) },
                                { definition (missing, 0), definition (shared, 20) } });

    // Indexes outside the store's two instruments build nothing and return false.
    EXPECT_FALSE (buildSfzInstrument (store, 2));
    EXPECT_FALSE (buildSfzInstrument (store, -1));

    ASSERT_TRUE (buildSfzInstrument (store, 0));
    const auto* first = store.builtList (0);
    ASSERT_NE (first, nullptr);
    ASSERT_EQ (first->size(), 2u) << "the region with the missing file is left out";
    // Both regions point into the same decoded buffer, and the second starts 10 frames in because
    // of its offset.
    EXPECT_EQ ((*first)[1].samples, (*first)[0].samples + 10) << "one decoded copy per file";
    EXPECT_EQ (store.builtList (1), nullptr) << "only the asked instrument is built";

    // A second build of the same instrument returns false and leaves the same list in place.
    EXPECT_FALSE (buildSfzInstrument (store, 0)) << "a built instrument stays as it is";
    EXPECT_EQ (store.builtList (0), first);

    // The missing file appears later: the bank remembers it failed.
    wav.writeTo (missing);
    ASSERT_TRUE (buildSfzInstrument (store, 1));
    // Only the shared.wav region is built, because the cached failure for the missing path is
    // reused instead of reading the file now on disk.
    ASSERT_EQ (store.builtList (1)->size(), 1u);
    EXPECT_EQ ((*store.builtList (1))[0].samples, (*first)[0].samples + 20);
    EXPECT_EQ (store.sampleCache.size(), 2u);
    // The failed path is cached as a null entry.
    EXPECT_EQ (store.sampleCache.at (missing.getFullPathName()), nullptr);
}

TEST (SfzInstrumentBuilding, AStereoSampleGivesALeftAndARightRegionThatPair)
{
    SfzFixture fixture;
    WavWriter mono;
    mono.channels = { ramp (20, 0.0f, 0.01f) };
    mono.writeTo (fixture.folder().getChildFile ("mono.wav"));
    WavWriter stereo;
    stereo.channels = { ramp (20, 0.0f, 0.01f), ramp (20, -0.1f, -0.01f) };
    stereo.writeTo (fixture.folder().getChildFile ("stereo.wav"));

    const auto definition = [&fixture] (const char* name, float pan)
    {
        SfzRegionDef d;
        d.samplePath = fixture.folder().getChildFile (name).getFullPathName();
        d.region.pan = pan;
        d.offset = 5;
        return d;
    };
    // The stereo definitions carry pans of 10 and -20, and all three regions start at offset 5.
    SfzInstrumentStore store ({ { definition ("stereo.wav", 10.0f), definition ("mono.wav", 0.0f), definition ("stereo.wav", -20.0f) } });
    ASSERT_TRUE (buildSfzInstrument (store, 0));
    const auto& regions = *store.builtList (0);
    // Each stereo definition yields two regions and the mono one yields one: 2 + 1 + 2 = 5.
    ASSERT_EQ (regions.size(), 5u);

    struct Expected
    {
        StereoChannel channel;
        float channelPan, pan;
        int16_t firstFrame;
    };
    // Frame 5 of the left ramp is 0.05 and of the right ramp is -0.15, each taken through 16-bit
    // decoding.
    const auto left = redecoded ((int) std::lround (0.05 * 32768));
    const auto right = redecoded ((int) std::lround (-0.15 * 32768));
    const Expected expected[] = {
        { StereoChannel::left, -50.0f, 10.0f, left },
        { StereoChannel::right, 50.0f, 10.0f, right },
        { StereoChannel::mono, 0.0f, 0.0f, left },
        { StereoChannel::left, -50.0f, -20.0f, left },
        { StereoChannel::right, 50.0f, -20.0f, right },
    };
    for (size_t i = 0; i < regions.size(); ++i)
    {
        EXPECT_EQ (regions[i].stereoChannel, expected[i].channel) << i;
        EXPECT_EQ (regions[i].channelPan, expected[i].channelPan) << i;
        EXPECT_EQ (regions[i].pan, expected[i].pan) << "the pan places the pair as a whole, " << i;
        EXPECT_NEAR (regions[i].samples[0], expected[i].firstFrame, 1) << "each channel's own frames, from the offset, " << i;
        // 20 frames less the offset of 5.
        EXPECT_EQ (regions[i].length, 15) << i;
    }

    // A mono region has stereoPair 0, and the two channels of one definition share the same
    // nonzero id.
    EXPECT_NE (regions[0].stereoPair, 0u);
    EXPECT_EQ (regions[0].stereoPair, regions[1].stereoPair);
    EXPECT_EQ (regions[2].stereoPair, 0u);
    EXPECT_EQ (regions[3].stereoPair, regions[4].stereoPair);
    EXPECT_NE (regions[0].stereoPair, regions[3].stereoPair) << "two notes' worth of one file are two pairs";
    EXPECT_EQ (regions[3].samples, regions[0].samples) << "one decoded copy per file";
}

TEST (SampleDecoding, FlacAndOggVorbisFilesDecodeLikeWav)
{
    struct FormatCase
    {
        const char* name;
        CompressedFormat format;
        double levelTolerance; // of the 0.5 peak; Vorbis is lossy
    };
    const FormatCase formatCases[] = {
        { "tone.flac", CompressedFormat::flac, 1.0e-4 },
        { "tone.ogg", CompressedFormat::oggVorbis, 0.02 },
    };

    SfzFixture fixture;
    Formats formats;
    for (const auto& c : formatCases)
    {
        SCOPED_TRACE (c.name);
        WavWriter tone;
        tone.sampleRate = 32000;
        // Half a second of a 500 Hz sine at 32000 Hz, which is 16000 frames.
        tone.channels = { sineWave (16000, 500.0, 32000.0) };
        ASSERT_TRUE (writeCompressed (tone, c.format, fixture.folder().getChildFile (c.name)));

        const auto decoded = decodeSampleFile (formats.manager, fixture.folder().getChildFile (c.name));
        ASSERT_NE (decoded, nullptr);
        EXPECT_EQ (decoded->sampleRate, 32000.0);
        EXPECT_EQ (decoded->samples.size(), 16000u);
        EXPECT_EQ (decoded->loopStart, -1);

        int peakValue = 0;
        // The peak is taken from frames 1000 to 14999, leaving out the first and last 1000 frames.
        for (size_t i = 1000; i < 15000; ++i)
            peakValue = std::max (peakValue, std::abs ((int) decoded->samples[i]));
        // Divided by 32767 to return to full scale, then compared with 0.5 within the codec's
        // tolerance.
        EXPECT_NEAR (peakValue / 32767.0, 0.5, c.levelTolerance);
    }
}
