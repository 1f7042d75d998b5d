#include "ControllerCheck.h"

#include "BlockRenderer.h"
#include "ParameterCheck.h"
#include "measure/SoundMeasure.h"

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
    for (const auto& [number, value] : { std::pair { 7, 100 }, std::pair { 10, 64 }, std::pair { 11, 127 } })
        messages.push_back ({ length - 1, juce::MidiMessage::controllerEvent (channel, number, value) });
    return renderer.record (length, messages, blockSize);
}

float levelBetween (const juce::AudioBuffer<float>& recording, double from, double to, int side = 0)
{
    return measure::rms (recording.getReadPointer (side, at (from)), at (to) - at (from));
}

double crossingRate (const juce::AudioBuffer<float>& recording, double from, double to)
{
    return measure::fundamentalFrequency (recording.getReadPointer (0, at (from)), at (to) - at (from), rate);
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

// Expression (controller 11) lowers a held note along the concave curve,
// (value / 127) squared, and volume (controller 7) multiplies in the same
// way from its power-on 100. The sample's own decay is taken out by
// comparing each window with the same window of the untouched note.
void checkExpression (juce::AudioPluginInstance& instance, ValidationReport& report)
{
    const Take plain { { at (0.05), juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100) } };
    Take moved = plain;
    moved.push_back (controller (0.3, 11, 64));
    moved.push_back (controller (0.5, 7, 50));
    moved.push_back (controller (0.7, 11, 0));

    const auto length = at (0.9);
    const auto reference = play (instance, plain, length);
    const auto recording = play (instance, moved, length);
    const auto ratio = [&] (double from, double to)
    {
        const auto level = levelBetween (reference, from, to);
        return level > 0.0f ? levelBetween (recording, from, to) / level : 0.0f;
    };

    const auto halfExpression = ratio (0.35, 0.48);
    const auto withVolume = ratio (0.55, 0.68);
    const auto none = ratio (0.75, 0.88);
    const auto expectedHalf = std::pow (64.0f / 127.0f, 2.0f);
    const auto expectedBoth = expectedHalf * 0.25f;
    const auto near = [] (float measured, float expected)
    { return std::abs (juce::Decibels::gainToDecibels (measured / expected, -200.0f)) < 1.0f; };
    report.expect (near (halfExpression, expectedHalf) && near (withVolume, expectedBoth) && none < 1.0e-3f,
                   "expression (controller 11) and volume (controller 7) lower a held note along their curve",
                   "expression 64: " + decibels (halfExpression) + ", with volume 50: " + decibels (withVolume)
                       + ", expression 0: " + decibels (none));
}

// Pan (controller 10) at either end leaves the far channel silent.
void checkBalance (juce::AudioPluginInstance& instance, ValidationReport& report)
{
    if (instance.getTotalNumOutputChannels() < 2)
        return;

    const auto length = at (0.6);
    float farSides[2] {};
    float nearSides[2] {};
    for (int end = 0; end < 2; ++end)
    {
        const Take take { controller (0.0, 10, end == 0 ? 0 : 127),
                          { at (0.05), juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100) } };
        const auto recording = play (instance, take, length);
        nearSides[end] = levelBetween (recording, 0.2, 0.5, end);
        farSides[end] = levelBetween (recording, 0.2, 0.5, 1 - end);
    }
    report.expect (nearSides[0] > 1.0e-4f && nearSides[1] > 1.0e-4f && farSides[0] < 1.0e-3f * nearSides[0]
                       && farSides[1] < 1.0e-3f * nearSides[1],
                   "pan (controller 10) moves a note fully to either side",
                   "far side " + decibels (nearSides[0] > 0.0f ? farSides[0] / nearSides[0] : 0.0f) + " (left), "
                       + decibels (nearSides[1] > 0.0f ? farSides[1] / nearSides[1] : 0.0f) + " (right)");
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
        checkExpression (*instance, report);
        checkBalance (*instance, report);
    }
    instance->releaseResources();
}
} // namespace quenvar::validate
