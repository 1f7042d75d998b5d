#include "RenderRig.h"

#include "banks/sf2/Sf2Numbers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
// A looped sine whose zone is tuned ten octaves up and whose pitch envelope
// holds ten more: with a full bend over a range of 127 semitones and the
// transpose at its top, a note asks for more than 2^31 frames a sample.
juce::File tenOctavesUpTwice()
{
    Sf2Writer sf2;
    const int sample = sf2.addSample (sineTable (2048, 64.0), 44100, 60, 0, 2048);
    auto zone = loopedZone (sample, 0.1f, 100);
    zone.insert (zone.begin(), { Sf2Writer::gen (sf2::coarseTune, 120), Sf2Writer::gen (sf2::modEnvToPitch, 12000) });
    const int instrument = sf2.addInstrument ("Up", { zone });
    sf2.addPreset ("Up", 0, 0, { { Sf2Writer::instrument (instrument) } });
    return writeBank (sf2, "ten-octaves-up-twice");
}
} // namespace

// Pitch offsets add up without a bound; the read must not wrap around to
// before the recording (which crashed the audio thread), and the note
// plays on or ends without a sound that is not a number.
TEST (PitchExtremes, AStepBeyondEveryRecordingStaysFiniteAndInside)
{
    RenderRig rig;
    loadBankFile (rig.processor, tenOctavesUpTwice());
    rig.processor.getParameterState().getParameter ("transpose")->setValueNotifyingHost (1.0f);

    const auto output = rig.blocks (8, { { juce::MidiMessage::controllerEvent (1, 101, 0), 0 }, { juce::MidiMessage::controllerEvent (1, 100, 0), 0 }, { juce::MidiMessage::controllerEvent (1, 6, 127), 0 }, { juce::MidiMessage::pitchWheel (1, 16383), 0 }, { juce::MidiMessage::noteOn (1, 127, (juce::uint8) 127), 1 } });

    for (int c = 0; c < output.getNumChannels(); ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (c, i))) << "channel " << c << " sample " << i;
}
