// SFZ instruments whose notes answer with several regions: layers and
// stereo samples, loaded and played through the processor.
#include "LoadingRig.h"
#include "support/BankErrorNames.h"
#include "support/SfzFixture.h"
#include "measure/SoundMeasure.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;
using namespace quenvar::measure;

namespace
{
constexpr double lowHz = 441.0;
constexpr double highHz = 882.0;

// One second of each channel's sine (a whole number of periods), looped
// whole by the file's own loop.
void writeSines (const juce::File& file, const std::vector<double>& channelHz)
{
    WavWriter wav;
    for (const double hz : channelHz)
        wav.channels.push_back (sineWave (44100, hz, 44100.0, 0.5f));
    wav.loop = WavWriter::Loop { 0, 44099 };
    wav.writeTo (file);
}

// A processor without reverb (it would mix one side into the other) that
// has loaded the bank folder and built its first instrument.
struct DryWrapperRig : WrapperRig
{
    explicit DryWrapperRig (const juce::File& folder)
    {
        processor.getParameterState().getParameter ("reverbMix")->setValueNotifyingHost (0.0f);
        auto error = BankError::none;
        EXPECT_TRUE (processor.loadBank (folder, error)) << error;
        EXPECT_TRUE (waitUntilBuilt (processor, 0));
    }

    // Past the first block, where the note starts.
    static double tone (const juce::AudioBuffer<float>& sound, int channel, double hz)
    {
        return toneAmplitude (sound, channel, blockSize, hz, sampleRate);
    }
};

constexpr double audible = 0.01;
constexpr double inaudible = 1.0e-4;
} // namespace

TEST (SfzLayers, RegionsAnsweringTheSameNoteSoundTogether)
{
    SfzFixture fixture;
    const auto folder = fixture.folder().getChildFile ("Bank");
    writeSines (folder.getChildFile ("low.wav"), { lowHz });
    writeSines (folder.getChildFile ("high.wav"), { highHz });
    fixture.write ("Bank/Layers.sfz", "<region> sample=low.wav pitch_keycenter=60\n"
                                      "<region> sample=high.wav pitch_keycenter=60 lokey=60\n");

    DryWrapperRig rig (folder);
    const auto both = rig.blocks (20, noteOn (60));
    EXPECT_GT (rig.tone (both, 0, lowHz), audible);
    EXPECT_GT (rig.tone (both, 0, highHz), audible);

    juce::MidiBuffer release;
    release.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    rig.blocks (10, release);
    const auto one = rig.blocks (20, noteOn (59));
    EXPECT_GT (rig.tone (one, 0, lowHz * std::exp2 (-1.0 / 12.0)), audible);
    EXPECT_LT (rig.tone (one, 0, highHz * std::exp2 (-1.0 / 12.0)), inaudible) << "the second layer starts at key 60";
}

TEST (SfzLayers, AStereoSampleKeepsItsImageAndPanPlacesItAsAWhole)
{
    // Left channel 441 Hz, right channel 882 Hz. The region's pan turns the
    // pair as a whole: each side keeps its own channel, the far one lowered.
    struct Case
    {
        const char* pan;
        double leftScale, rightScale;
    };
    const Case cases[] = {
        { "", 1.0, 1.0 },
        { "pan=100", 0.0, 1.0 },
        { "pan=-100", 1.0, 0.0 },
        { "pan=50", 0.5, 1.0 },
    };

    double fullLevel = 0.0;
    for (const auto& c : cases)
    {
        SfzFixture fixture;
        const auto folder = fixture.folder().getChildFile ("Bank");
        writeSines (folder.getChildFile ("stereo.wav"), { lowHz, highHz });
        fixture.write ("Bank/Stereo.sfz", juce::String ("<region> sample=stereo.wav pitch_keycenter=60 ") + c.pan + "\n");

        DryWrapperRig rig (folder);
        const auto sound = rig.blocks (20, noteOn (60), 2);
        if (fullLevel == 0.0)
            fullLevel = rig.tone (sound, 0, lowHz);
        ASSERT_GT (fullLevel, audible);

        EXPECT_NEAR (rig.tone (sound, 0, lowHz), fullLevel * c.leftScale, fullLevel * 0.01) << c.pan;
        EXPECT_NEAR (rig.tone (sound, 1, highHz), fullLevel * c.rightScale, fullLevel * 0.01) << c.pan;
        EXPECT_LT (rig.tone (sound, 0, highHz), inaudible) << c.pan << ": the right channel stays on the right";
        EXPECT_LT (rig.tone (sound, 1, lowHz), inaudible) << c.pan << ": the left channel stays on the left";
    }
}
