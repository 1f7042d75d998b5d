#include "voice/ModEnvelope.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quenvar;

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 32;

// The envelope's level at every block start over `seconds`, releasing at `releaseAt`.
std::vector<float> run (ModEnvelope& envelope, double seconds, double releaseAt = 1e9)
{
    std::vector<float> levels;
    for (int n = 0; n < (int) (seconds * rate); n += block)
    {
        if (n >= releaseAt * rate && envelope.stage() != ModEnvelope::Stage::release && envelope.stage() != ModEnvelope::Stage::finished)
            envelope.release();
        levels.push_back (envelope.next (block));
    }
    return levels;
}

// Seconds until the level first reaches (rising) or falls to `level`.
double timeReaching (const std::vector<float>& levels, float level, bool rising, double from = 0.0)
{
    for (size_t i = (size_t) (from * rate / block); i < levels.size(); ++i)
        if (rising ? levels[i] >= level : levels[i] <= level)
            return (double) i * block / rate;
    return -1.0;
}

EnvelopeShape shape()
{
    EnvelopeShape s;
    s.delay = 0.1f;
    s.attack = 0.2f;
    s.hold = 0.1f;
    s.decay = 1.0f;
    s.sustainLevel = 0.5f;
    s.release = 0.4f;
    return s;
}
} // namespace

TEST (ModEnvelope, StagesFollowTheStandardsTimes)
{
    ModEnvelope envelope;
    envelope.start (shape(), 60, rate);
    const auto levels = run (envelope, 1.5, 1.2);
    const double tolerance = 2.0 * block / rate;

    EXPECT_EQ (levels[1], 0.0f); // still in its delay
    EXPECT_NEAR (timeReaching (levels, 0.5f, true), 0.2, tolerance); // half-way up the linear attack
    EXPECT_NEAR (timeReaching (levels, 1.0f, true), 0.3, tolerance); // the peak
    EXPECT_EQ (levels[(size_t) (0.35 * rate / block)], 1.0f); // held
    // Decay falls linearly at the rate of the whole range per decay time:
    // half the range takes half of it.
    EXPECT_NEAR (timeReaching (levels, 0.75f, false, 0.4), 0.65, tolerance);
    EXPECT_NEAR (timeReaching (levels, 0.5f, false, 0.4), 0.9, tolerance);
    EXPECT_FLOAT_EQ (levels[(size_t) (1.1 * rate / block)], 0.5f); // sustain
    // Release from 0.5 lasts half the release time.
    EXPECT_NEAR (timeReaching (levels, 0.25f, false, 1.2), 1.3, tolerance);
    EXPECT_NEAR (timeReaching (levels, 0.0f, false, 1.2), 1.4, tolerance);
    EXPECT_EQ (envelope.stage(), ModEnvelope::Stage::finished);
}

TEST (ModEnvelope, HoldAndDecayScaleWithKey)
{
    struct Case
    {
        int key;
        double holdEnd, decayToSustain;
    };
    // 100 timecents per key: an octave up halves both, an octave down doubles them.
    const Case cases[] = { { 60, 0.1 + 0.1, 0.5 }, { 72, 0.1 + 0.05, 0.25 }, { 48, 0.1 + 0.2, 1.0 } };

    for (const auto& c : cases)
    {
        auto s = shape();
        s.attack = 0.0f;
        s.keynumToHold = 100.0f;
        s.keynumToDecay = 100.0f;
        ModEnvelope envelope;
        envelope.start (s, c.key, rate);
        const auto levels = run (envelope, 2.0);
        const double holdEnd = timeReaching (levels, 0.99999f, false, 0.11);
        EXPECT_NEAR (holdEnd, c.holdEnd, 2.0 * block / rate) << c.key;
        EXPECT_NEAR (timeReaching (levels, 0.5f, false, 0.11) - holdEnd, c.decayToSustain, 2.0 * block / rate) << c.key;
    }
}

TEST (ModEnvelope, ReleaseDuringAttackFallsFromWhereItIs)
{
    ModEnvelope envelope;
    auto s = shape();
    s.delay = 0.0f;
    envelope.start (s, 60, rate);
    const auto levels = run (envelope, 0.5, 0.1);
    const float atRelease = levels[(size_t) (0.1 * rate / block)];
    EXPECT_NEAR (atRelease, 0.5f, 0.01f);
    EXPECT_NEAR (timeReaching (levels, 0.0f, false, 0.1), 0.1 + 0.4 * 0.5, 2.0 * block / rate);
}

TEST (ModEnvelope, ZeroLengthStagesPassWithinOneBlock)
{
    EnvelopeShape s;
    s.sustainLevel = 0.3f;
    ModEnvelope envelope;
    envelope.start (s, 60, rate);
    envelope.next (block);
    EXPECT_EQ (envelope.stage(), ModEnvelope::Stage::sustain);
    EXPECT_FLOAT_EQ (envelope.next (block), 0.3f);
}

// A start level (SFZ fileg_start, pitcheg_start) holds through the delay,
// and the attack rises from it to the peak in the attack's own time.
TEST (ModEnvelope, AStartLevelHoldsThroughTheDelayAndTheAttackRisesFromIt)
{
    auto s = shape();
    s.startLevel = 0.4f;
    ModEnvelope envelope;
    envelope.start (s, 60, rate);
    const auto levels = run (envelope, 0.5);
    EXPECT_FLOAT_EQ (levels[0], 0.4f);
    EXPECT_FLOAT_EQ (levels[(size_t) (0.09 * rate / block)], 0.4f);
    EXPECT_NEAR (timeReaching (levels, 0.7f, true), 0.2, 2.0 * block / rate); // half-way from 0.4 to 1
    EXPECT_NEAR (timeReaching (levels, 1.0f, true), 0.3, 2.0 * block / rate);
}

// The decay time is that of a fall over the whole range, the ramp linear
// towards the sustain level, so sustain S is reached decay x (1 - S) after
// the hold, half way down at half that. Levels other than one half tell
// that apart from decay x S. 0.25 is a SoundFont sustainModEnv of 750 (75%
// below the peak).
TEST (ModEnvelope, DecayReachesTheSustainLevelInTheFractionOfTheDecayTimeItFalls)
{
    for (const float sustain : { 0.25f, 0.8f, 0.0f })
    {
        auto s = shape();
        s.delay = 0.0f;
        s.attack = 0.0f;
        s.sustainLevel = sustain;
        ModEnvelope envelope;
        envelope.start (s, 60, rate);
        const auto levels = run (envelope, 1.5);
        const double tolerance = 2.0 * block / rate;
        const double decayEnd = 0.1 + 1.0 * (1.0 - sustain); // hold 0.1 s, decay 1 s

        const float halfWay = 1.0f - (1.0f - sustain) / 2.0f;
        EXPECT_NEAR (timeReaching (levels, halfWay, false, 0.05), 0.1 + (decayEnd - 0.1) / 2.0, tolerance) << sustain;
        EXPECT_NEAR (timeReaching (levels, sustain, false, 0.05), decayEnd, tolerance) << sustain;
        EXPECT_GT (levels[(size_t) ((decayEnd - 0.02) * rate / block)], sustain) << sustain << ": not there before";
        EXPECT_FLOAT_EQ (levels.back(), sustain) << sustain << ": and held there";
    }
}
