/*
 * Checks the processor's fixed surface: parameter defaults, ranges, steps and skews, names that
 * follow the language setting, fixed answers, and the output layouts it accepts. The fixture gives
 * each test a temporary home. It also saves the englishUi flag and restores it on teardown, so a
 * test that switches language does not change the next test. The helper parameter finds a hosted
 * parameter by its saved id.
 */
#include "language/Language.h"
#include "processor/QuenvarAudioProcessor.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace quenvar;
using quenvar::test::TemporaryHome;

namespace
{
juce::RangedAudioParameter& parameter (QuenvarAudioProcessor& processor, const char* id)
{
    auto* p = processor.getParameterState().getParameter (id);
    EXPECT_NE (p, nullptr) << id;
    return *p;
}

// The language setting is written before construction, so the processor built afterwards takes its
// bus and parameter names from that language.
std::unique_ptr<QuenvarAudioProcessor> processorInLanguage (const char* code)
{
    writeLanguageSetting (code);
    return std::make_unique<QuenvarAudioProcessor>();
}

struct ProcessorShell : ::testing::Test
{
    TemporaryHome home;
    // The flag is captured when the fixture is built, before any test code runs.
    bool savedFlag = englishUi.load();
    ~ProcessorShell() override { englishUi.store (savedFlag); }
};
} // namespace

TEST_F (ProcessorShell, ParametersStartAtTheirDefaults)
{
    QuenvarAudioProcessor processor;
    const std::pair<const char*, float> defaults[] = {
        { "gain", -12.0f }, { "attack", 1.0f }, { "release", 1.0f },
        { "reverbMix", 0.3f }, { "reverbSize", 0.7f }, { "transpose", 0.0f },
    };
    for (const auto& [id, value] : defaults)
        EXPECT_FLOAT_EQ (processor.getParameterState().getRawParameterValue (id)->load(), value) << id;

    // There are six hosted parameters, one for each default checked above.
    EXPECT_EQ (processor.getParameters().size(), 6);
}

TEST_F (ProcessorShell, RangesStepsAndSkews)
{
    QuenvarAudioProcessor processor;

    auto& attack = parameter (processor, "attack");
    auto& release = parameter (processor, "release");
    // The skew puts the 1 s default at the middle of the knob. For attack the value 1 lies at (1 −
    // 0.05) / (4 − 0.05) = 0.95 / 3.95 of the range. Raising that to the power log 0.5 / log(0.95
    // / 3.95), which is about 0.486, gives 0.5. For release the same is done with 0.95 / 7.95,
    // giving a skew of about 0.326.
    EXPECT_NEAR (attack.getValue(), 0.5f, 1.0e-3f);
    EXPECT_NEAR (release.getValue(), 0.5f, 1.0e-3f);
    EXPECT_NEAR (attack.getNormalisableRange().skew, std::log (0.5) / std::log (0.95 / 3.95), 1.0e-4);
    EXPECT_NEAR (release.getNormalisableRange().skew, std::log (0.5) / std::log (0.95 / 7.95), 1.0e-4);
    EXPECT_FLOAT_EQ (attack.getNormalisableRange().start, 0.05f);
    EXPECT_FLOAT_EQ (attack.getNormalisableRange().end, 4.0f);
    EXPECT_FLOAT_EQ (release.getNormalisableRange().end, 8.0f);

    auto& gain = parameter (processor, "gain");
    EXPECT_FLOAT_EQ (gain.convertFrom0to1 (0.0f), -40.0f);
    EXPECT_FLOAT_EQ (gain.convertFrom0to1 (1.0f), 12.0f);
    // Gain moves in steps of 0.1 dB, so a round trip of −3.14 comes back as −3.1.
    const float snapped = gain.convertFrom0to1 (gain.convertTo0to1 (-3.14f));
    EXPECT_NEAR (snapped, -3.1f, 1.0e-4f);

    auto& transpose = parameter (processor, "transpose");
    std::set<int> values;
    // 1001 evenly spaced knob positions all give whole semitones, and together they give every one
    // of the 25 values from −12 to 12.
    for (int i = 0; i <= 1000; ++i)
    {
        const float v = transpose.convertFrom0to1 ((float) i / 1000.0f);
        EXPECT_FLOAT_EQ (v, std::round (v));
        values.insert ((int) v);
    }
    EXPECT_EQ (values.size(), 25u);
    EXPECT_EQ (*values.begin(), -12);
    EXPECT_EQ (*values.rbegin(), 12);

    for (auto* id : { "reverbMix", "reverbSize" })
    {
        auto& p = parameter (processor, id);
        // The two reverb controls are linear, in hundredths.
        EXPECT_FLOAT_EQ (p.getNormalisableRange().interval, 0.01f) << id;
        EXPECT_FLOAT_EQ (p.getNormalisableRange().skew, 1.0f) << id;
    }
}

TEST_F (ProcessorShell, NamesFollowTheLanguageSetting)
{
    struct Case
    {
        const char* code;
        const char* bus;
        std::vector<const char*> names;
    };
    // The Spanish names are written without accents, exactly as the processor is expected to
    // return them.
    const Case cases[] = {
        { "en", "Output", { "Volume", "Attack", "Release", "Reverb", "Room", "Transpose" } },
        { "es", "Salida", { "Volumen", "Ataque", "Liberacion", "Reverberacion", "Sala", "Transposicion" } },
    };
    const char* ids[] = { "gain", "attack", "release", "reverbMix", "reverbSize", "transpose" };

    for (const auto& c : cases)
    {
        auto processor = processorInLanguage (c.code);
        EXPECT_EQ (processor->getBus (false, 0)->getName(), c.bus);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ (parameter (*processor, ids[i]).getName (100), c.names[i]) << c.code << " " << ids[i];
    }
}

TEST_F (ProcessorShell, FixedAnswers)
{
    QuenvarAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Velmora Orchestra");
    // A 30 s tail tells the host to keep calling the processor after the input stops, so reverb
    // and releases are not cut off.
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 30.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST_F (ProcessorShell, AcceptsOnlyMonoOrStereoOutput)
{
    QuenvarAudioProcessor processor;
    struct Case
    {
        juce::AudioChannelSet set;
        bool accepted;
    };
    const Case cases[] = {
        { juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::disabled(), false },
        { juce::AudioChannelSet::createLCR(), false },
        { juce::AudioChannelSet::quadraphonic(), false },
        { juce::AudioChannelSet::create5point1(), false },
        { juce::AudioChannelSet::discreteChannels (2), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (c.set);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted) << c.set.getDescription();
    }

    juce::AudioProcessor::BusesLayout noOutput;
    // A layout with no output bus is refused.
    EXPECT_FALSE (processor.isBusesLayoutSupported (noOutput));

    juce::AudioProcessor::BusesLayout withInput;
    withInput.inputBuses.add (juce::AudioChannelSet::create7point1());
    withInput.outputBuses.add (juce::AudioChannelSet::stereo());
    // An input bus, even a 7.1 one, does not stop a stereo output from being accepted.
    EXPECT_TRUE (processor.isBusesLayoutSupported (withInput));
}
