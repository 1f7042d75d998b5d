#include "instrument/ParameterRange.h"
#include "instrument/ParameterValues.h"
#include "processor/QuenvarAudioProcessor.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;

// An offline render sets the parameters without a host; the values the
// instrument then plays with must be the plug-in's to the bit, from the
// start and after any setting, in range or out of it, on a step or between.
TEST (ParameterMapping, OfflineValuesAreTheHostParametersToTheBit)
{
    TemporaryHome home;
    QuenvarAudioProcessor processor (VoicePool::defaultPolyphony, Interpolation::linear, QuenvarAudioProcessor::DefaultBank::skip);
    ParameterValues offline;
    auto& state = processor.getParameterState();

    for (size_t i = 0; i < numParameters; ++i)
    {
        const auto parameter = (Parameter) i;
        const auto& definition = parameterTable[i];
        EXPECT_EQ (offline.get (parameter), state.getRawParameterValue (definition.id)->load()) << definition.id << " before any setting";

        const float span = definition.end - definition.start;
        const float values[] = { definition.start, definition.end, definition.defaultValue, 1.0f, -3.0f, 0.3f,
                                 definition.start + span * 0.123456f, definition.start + span * 0.777f,
                                 definition.start - span, definition.end + span };
        for (const float value : values)
        {
            auto* hosted = state.getParameter (definition.id);
            hosted->setValueNotifyingHost (hosted->convertTo0to1 (value));
            offline.set (parameter, value);
            EXPECT_EQ (offline.get (parameter), state.getRawParameterValue (definition.id)->load()) << definition.id << " set to " << value;
        }
    }
}

TEST (ParameterMapping, EveryParameterIsFoundByItsSavedId)
{
    for (size_t i = 0; i < numParameters; ++i)
    {
        Parameter found;
        ASSERT_TRUE (parameterWithId (parameterTable[i].id, found));
        EXPECT_EQ ((size_t) found, i);
    }
    Parameter unused;
    EXPECT_FALSE (parameterWithId ("volume", unused));
}
