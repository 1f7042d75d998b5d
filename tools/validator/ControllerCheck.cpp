#include "ControllerCheck.h"

#include "BlockRenderer.h"
#include "ParameterCheck.h"
#include "support/SoundMeasure.h"

#include <cmath>

namespace quenvar::validate
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int channel = 1;
constexpr int note = 60;

int at (double seconds)
{
    return (int) (seconds * rate);
}

TimedMidi controller (double seconds, int number, int value)
{
    return { at (seconds), juce::MidiMessage::controllerEvent (channel, number, value) };
}

using Take = std::vector<TimedMidi>;

// A dry signal, so that what is measured is the notes and not the room.
void silenceTheRoom (juce::AudioPluginInstance& instance)
{
    if (auto* mix = findParameter (instance, "reverbMix"))
        mix->setValueNotifyingHost (0.0f);
    BlockRenderer (instance, blockSize).render (blockSize * 8, {}, blockSize);
}

// Each take starts from rest: the notes of the one before have died away and
// its controllers are put back.
juce::AudioBuffer<float> play (juce::AudioPluginInstance& instance, const Take& take, int length)
{
    BlockRenderer renderer (instance, blockSize);
    renderer.render (at (1.5), {}, blockSize);

    auto messages = take;
    messages.push_back ({ length - 1, juce::MidiMessage::pitchWheel (channel, 8192) });
    messages.push_back ({ length - 1, juce::MidiMessage::controllerEvent (channel, 64, 0) });
    messages.push_back ({ length - 1, juce::MidiMessage::allNotesOff (channel) });
    return renderer.record (length, messages, blockSize);
}

float levelBetween (const juce::AudioBuffer<float>& recording, double from, double to)
{
    return test::rms (recording.getReadPointer (0, at (from)), at (to) - at (from));
}

double crossingRate (const juce::AudioBuffer<float>& recording, double from, double to)
{
    return test::fundamentalFrequency (recording.getReadPointer (0, at (from)), at (to) - at (from), rate);
}

juce::String decibels (float ratio)
{
    return juce::String (juce::Decibels::gainToDecibels (ratio, -200.0f), 1) + " dB";
}

// The wheel at its top (16383) bends by +1.99976 semitones with the
// default range, so the bent note reads its sample that much faster. A
// sample's overtones change as it plays, so the plain note is measured over
// the stretch of sample the bent one played in its window: then the rate of
// zero crossings differs by the pitch alone.
void checkPitchBend (juce::AudioPluginInstance& instance, ValidationReport& report)
{
    constexpr double expectedCents = 1200.0 * 8191.0 / 8192.0 * 2.0 / 12.0;
    const double speed = std::pow (2.0, expectedCents / 1200.0);
    const Take plain { { at (0.05), juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100) } };
    Take bent = plain;
    bent.insert (bent.begin(), { 0, juce::MidiMessage::pitchWheel (channel, 16383) });

    const auto length = at (0.9);
    const auto raised = crossingRate (play (instance, bent, length), 0.3, 0.75);
    const auto unbent = crossingRate (play (instance, plain, length), 0.05 + 0.25 * speed, 0.05 + 0.7 * speed);
    const auto cents = unbent > 0.0 && raised > 0.0 ? 1200.0 * std::log2 (raised / unbent) : 0.0;
    report.expect (std::abs (cents - expectedCents) < 5.0,
                   "the pitch wheel at its top raises a held note by two semitones",
                   juce::String (cents, 1) + " cents");
}

// Notes released while the pedal is down keep sounding until it is lifted.
void checkSustainPedal (juce::AudioPluginInstance& instance, ValidationReport& report)
{
    const Take released = chord (rate, 0.05, 0.3);
    Take pedalled = released;
    pedalled.insert (pedalled.begin(), controller (0.0, 64, 127));

    const auto length = at (1.2);
    const auto withoutPedal = levelBetween (play (instance, released, length), 0.8, 1.1);
    const auto withPedal = levelBetween (play (instance, pedalled, length), 0.8, 1.1);
    report.expect (withPedal > 4.0f * withoutPedal && withPedal > 1.0e-4f,
                   "the sustain pedal (controller 64) holds a released chord",
                   "0.5 s after the release " + decibels (withPedal) + " with the pedal, " + decibels (withoutPedal) + " without");
}

// "All notes off" (controller 123) releases held notes as a note-off would.
void checkAllNotesOff (juce::AudioPluginInstance& instance, ValidationReport& report)
{
    const Take held { { at (0.05), juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100) } };
    Take stopped = held;
    stopped.push_back (controller (0.3, 123, 0));

    const auto length = at (1.2);
    const auto stillHeld = levelBetween (play (instance, held, length), 0.8, 1.1);
    const auto afterAllOff = levelBetween (play (instance, stopped, length), 0.8, 1.1);
    report.expect (stillHeld > 4.0f * afterAllOff && stillHeld > 1.0e-4f,
                   "all notes off (controller 123) releases a held note",
                   "0.5 s later " + decibels (afterAllOff) + ", held " + decibels (stillHeld));
}

// Every controller and the wheel swept across a held chord: whatever the
// instrument makes of them, the output stays clean.
void checkSweepsStayClean (juce::AudioPluginInstance& instance, ValidationReport& report)
{
    auto messages = chord (rate, 0.01, 0.9);
    for (int step = 0; step < 64; ++step)
    {
        const auto when = at (0.02 + step * 0.012);
        const auto value = (step * 37) % 128;
        for (int number : { 1, 7, 10, 11, 64, 66, 71, 74 })
            messages.push_back ({ when, juce::MidiMessage::controllerEvent (channel, number, value) });
        messages.push_back ({ when, juce::MidiMessage::pitchWheel (channel, value * 128) });
        messages.push_back ({ when, juce::MidiMessage::channelPressureChange (channel, value) });
    }
    std::stable_sort (messages.begin(), messages.end(), [] (const auto& a, const auto& b)
                      { return a.sample < b.sample; });

    BlockRenderer renderer (instance, blockSize);
    const auto scan = renderer.render (at (1.2), messages, blockSize);
    report.expect (scan.isClean() && scan.peak < 100.0f, "controllers and pitch bend swept over a chord", scan.describe());
}
} // namespace

void checkControllers (PluginUnderTest& plugin, bool expectSound, ValidationReport& report)
{
    juce::String error;
    auto instance = plugin.createInstance (rate, blockSize, error);
    if (! report.expect (instance != nullptr, "an instance for the controllers", error))
        return;

    instance->prepareToPlay (rate, blockSize);
    silenceTheRoom (*instance);
    checkSweepsStayClean (*instance, report);

    if (expectSound)
    {
        checkPitchBend (*instance, report);
        checkSustainPedal (*instance, report);
        checkAllNotesOff (*instance, report);
        // Once sounding voices follow the channel's controllers, this is
        // where their level and balance are measured: a CC11 ramp from 127
        // to 0 lowering the level along the controller curve, CC7 and CC11
        // combining, and CC10 moving the balance between the channels.
    }
    instance->releaseResources();
}
} // namespace quenvar::validate
