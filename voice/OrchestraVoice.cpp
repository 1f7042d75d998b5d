#include "OrchestraVoice.h"

#include "ControlMath.h"
#include "ControllerCurves.h"
#include "RegionChoice.h"
#include "SampleReader.h"
#include "SincKernel.h"
#include "banks/model/SfzCurves.h"

#include <algorithm>
#include <cmath>

// Versions chosen when the program loads need the ELF loader (ifunc); a
// Windows (PE) build has the plain version only, and so has a
// ThreadSanitizer build, whose runtime is not yet set up when the loader
// runs the instrumented chooser. Both add the same products in the same
// order, so they give the same samples.
#if defined(__ELF__) && ! defined(__SANITIZE_THREAD__)
 #define VELMORA_AVX2_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
 #define VELMORA_AVX2_CLONES
#endif

namespace quenvar
{
namespace
{
struct PanGains
{
    float left, right;
};

// Centre keeps both channels at full level; turning one way only lowers the
// other side.
PanGains panGains (float pan) noexcept
{
    const float p = std::clamp (pan / 50.0f, -1.0f, 1.0f);
    return { p > 0.0f ? 1.0f - p : 1.0f, p < 0.0f ? 1.0f + p : 1.0f };
}

// Adds a run into the output at a gain per side; a mono output gets their
// average. Every voice does this for every sample, so it has a version
// eight samples wide for processors with AVX2, chosen when the program
// loads.
VELMORA_AVX2_CLONES void addInto (const float* run, int count, float leftGain, float rightGain, float* __restrict left, float* __restrict right) noexcept
{
    if (right == nullptr)
    {
        const float gain = (leftGain + rightGain) * 0.5f;
        for (int i = 0; i < count; ++i)
            left[i] += run[i] * gain;
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        left[i] += run[i] * leftGain;
        right[i] += run[i] * rightGain;
    }
}

// The same at a gain that moves: sample i at levels[i] times a line from
// `from` by `step` per sample (the volume LFO over a control block, the
// constant gains folded in), so the whole shaping is one pass.
VELMORA_AVX2_CLONES void addRamped (const float* run, const float* levels, int count, float from, float step, float leftGain, float rightGain, float* __restrict left, float* __restrict right) noexcept
{
    if (right == nullptr)
    {
        const float gain = (leftGain + rightGain) * 0.5f;
        for (int i = 0; i < count; ++i)
            left[i] += run[i] * levels[i] * (from + step * (float) (i + 1)) * gain;
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        const float x = run[i] * levels[i] * (from + step * (float) (i + 1));
        left[i] += x * leftGain;
        right[i] += x * rightGain;
    }
}

// The same at a steady level: the line alone.
VELMORA_AVX2_CLONES void addLine (const float* run, int count, float from, float step, float leftGain, float rightGain, float* __restrict left, float* __restrict right) noexcept
{
    if (right == nullptr)
    {
        const float gain = (leftGain + rightGain) * 0.5f;
        for (int i = 0; i < count; ++i)
            left[i] += run[i] * (from + step * (float) (i + 1)) * gain;
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        const float x = run[i] * (from + step * (float) (i + 1));
        left[i] += x * leftGain;
        right[i] += x * rightGain;
    }
}

// The same with a gain per side for every sample, while the pan moves.
void addPanned (const float* run, int count, const float* leftGains, const float* rightGains, float* __restrict left, float* __restrict right) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        if (right == nullptr)
        {
            left[i] += run[i] * ((leftGains[i] + rightGains[i]) * 0.5f);
        }
        else
        {
            left[i] += run[i] * leftGains[i];
            right[i] += run[i] * rightGains[i];
        }
    }
}

// The key or velocity a region plays with: its own fixed one, if it sets
// one, else the note's.
int fixedOr (int8_t fixed, int noteValue) noexcept
{
    return fixed >= 0 ? fixed : noteValue;
}

// Volume and expression at their power-on values (100 and 127) leave a note
// at the level it has always had: the controllers only ever move it from
// there, so banks keep the level they were calibrated at.
float relativeVolumeExpressionGain (int volume, int expression) noexcept
{
    static const float powerOnGain = volumeExpressionGain (100, 127);
    return volumeExpressionGain (volume, expression) / powerOnGain;
}

// What an SFZ region's controller amounts (amplitude_onccN, volume_onccN,
// pan_onccN, tune_onccN) add at the channel's current values: each amount is
// given at 127 and scales in proportion below it.
struct ControllerEffect
{
    float gain = 1.0f;
    float pan = 0.0f; // -50..+50 like a region's pan
    double cents = 0.0;
};

ControllerEffect controllerEffect (const Region& region, const ChannelState& channel) noexcept
{
    ControllerEffect effect;
    float decibels = 0.0f;
    const auto& controllers = region.controllers();
    for (int i = 0; i < controllers.numControllerAmounts; ++i)
    {
        const auto& a = controllers.controllerAmounts[(size_t) i];
        const float scaled = a.amount * sfzCurveAt (region.sfz(), a.curve, regionControllerValue (region, channel, a.controller));
        switch (a.target)
        {
            case RegionControllers::ControllerTarget::amplitudePercent:
                effect.gain *= std::max (0.0f, 1.0f + scaled / 100.0f);
                break;
            case RegionControllers::ControllerTarget::volumeDecibels:
                decibels += scaled;
                break;
            case RegionControllers::ControllerTarget::panPercent:
                effect.pan += scaled / 2.0f;
                break;
            case RegionControllers::ControllerTarget::tuneCents:
                effect.cents += scaled;
                break;
            default: // the envelope's amounts apply at note-on
                break;
        }
    }
    if (decibels != 0.0f)
        effect.gain *= std::pow (10.0f, std::min (decibels, (float) ControlMath::largestGainDecibels) / 20.0f);
    return effect;
}
} // namespace

OrchestraVoice::OrchestraVoice (const std::atomic<float>* attackScaleToFollow,
                                const std::atomic<float>* releaseScaleToFollow,
                                const std::atomic<float>* transposeToFollow,
                                Interpolation interpolationToUse) :
    attackScale (attackScaleToFollow),
    releaseScale (releaseScaleToFollow),
    transpose (transposeToFollow),
    interpolation (interpolationToUse)
{
    if (interpolation == Interpolation::sinc)
        SincKernel::table();
}

void OrchestraVoice::setInterpolation (Interpolation interpolationToUse)
{
    if (interpolationToUse == Interpolation::sinc)
        SincKernel::table();
    interpolation = interpolationToUse;
}

void OrchestraVoice::assign (const Region& region,
                             const Region& pitchSource,
                             std::shared_ptr<SF2File> bank,
                             uint64_t noteSerial,
                             const ChannelState* channel,
                             const SfzNoteStart& sfzStart) noexcept
{
    next.channel = channel;
    next.sfzStart = sfzStart;
    next.region = &region;
    next.pitchSource = &pitchSource;
    next.bank = std::move (bank);
    next.noteSerial = noteSerial;
}

float OrchestraVoice::wheelToSemitones (int pitchWheelPosition) noexcept
{
    return (float) (pitchWheelPosition - 8192) / 8192.0f * pitchBendRange;
}

double OrchestraVoice::envelopeRate() const noexcept
{
    return std::max (getSampleRate(), 1.0);
}

double OrchestraVoice::pitchRate() const noexcept
{
    const double rate = getSampleRate();
    return rate > 0.0 ? rate : 44100.0;
}

void OrchestraVoice::startNote (int midiChannel, int midiNoteNumber, float velocity, bool sustainPedalDown, int pitchWheelPosition) noexcept
{
    held.note = midiNoteNumber;
    held.channel = midiChannel;
    held.keyDown = true;
    held.sostenutoPedalDown = false;
    held.sustainPedalDown = sustainPedalDown;

    auto assignment = std::move (next);
    next = {};

    playing.region = nullptr;
    playing.stream.reset();
    playing.bank.reset();

    if (assignment.region == nullptr)
    {
        stopImmediately();
        return;
    }

    const auto& region = *assignment.region;
    playing.region = assignment.region;
    playing.pitchSource = assignment.pitchSource;
    playing.bank = std::move (assignment.bank);
    if (region.stream != nullptr && offline && ! region.stream->isComplete())
        region.stream->fillAll();
    playing.stream = StreamUse (region.stream);
    playing.starved = false;
    playing.resumed = resumeFade;
    playing.noteSerial = assignment.noteSerial;
    playing.channel = assignment.channel;
    playing.note = midiNoteNumber;
    playing.velocity = velocity;
    playing.pitchWheelSemitones = wheelToSemitones (pitchWheelPosition);
    playing.released = false;
    // A region's fixed key and velocity stand in for the note's in
    // everything that follows them: pitch, key scaling, the velocity curve
    // and the modulators (the region was chosen by the note's own).
    const int key = fixedOr (region.synthesis.fixedKey, midiNoteNumber);
    const int midiVelocity = fixedOr (region.synthesis.fixedVelocity, (int) std::lround (std::clamp (velocity, 0.0f, 1.0f) * 127.0f));
    prepareGains (region, region.synthesis.fixedVelocity >= 0 ? (float) midiVelocity / 127.0f : velocity);
    const auto& sfzStart = assignment.sfzStart;
    if (sfzStart.velocityGain >= 0.0f)
        playing.velocityGain = sfzStart.velocityGain;
    playing.regionGain *= sfzStart.gain;
    playing.oneShot = sfzStart.oneShot;
    playing.passesLeft = sfzStart.passes;
    playing.startDelaySamples = sfzStart.delaySamples;
    playing.extraCents = sfzStart.cents;
    playing.glide.stop();
    playing.modulation.start (region, key, midiVelocity, playing.channel, envelopeRate());

    playing.controllerGain.prepare (envelopeRate());
    playing.controllerGain.reset (controllerGainTarget());
    followChannel();
    playing.leftPan.prepare (envelopeRate());
    playing.rightPan.prepare (envelopeRate());
    playing.leftPan.reset (playing.leftGain);
    playing.rightPan.reset (playing.rightGain);
    playing.envelope.start (region, envelopeRate(), attackScale->load(), releaseScale->load(), key, sfzStart.envelope);
    playing.position = fixedpoint::toFixed ((double) sfzStart.startFrame);
    updatePitchRatio();
}

void OrchestraVoice::prepareGains (const Region& chosen, float velocity) noexcept
{
    playing.velocityGain = std::pow (std::clamp (velocity, 0.0f, 1.0f), velocityCurve);

    const double attenuationDb = -chosen.attenuation / 10.0;
    playing.regionGain = attenuationDb > -100.0 ? (float) std::pow (10.0, std::min (attenuationDb, ControlMath::largestGainDecibels) / 20.0) : 0.0f;

    // A channel of a stereo recording sits at its own side first; the
    // region's pan then places the recording as a whole. A mono region's
    // channel gains are both 1.
    playing.regionPan = chosen.pan;
    playing.channelPan = chosen.channelPan;
    const auto placed = panGains (chosen.pan);
    const auto channel = panGains (chosen.channelPan);
    playing.leftGain = placed.left * channel.left;
    playing.rightGain = placed.right * channel.right;
}

float OrchestraVoice::controllerGainTarget() const noexcept
{
    const float modulated = playing.modulation.gain();
    if (playing.channel == nullptr)
        return modulated;
    const float gain = modulated * relativeVolumeExpressionGain (playing.channel->controller (7), playing.channel->controller (11));
    if (playing.region == nullptr || playing.region->controllers().numControllerAmounts == 0)
        return gain;
    return gain * controllerEffect (*playing.region, *playing.channel).gain;
}

// The recording at `pan` (-50..+50), its channel at its own side first.
void OrchestraVoice::placePan (float pan) noexcept
{
    const auto placed = panGains (pan);
    const auto recording = panGains (playing.channelPan);
    playing.leftGain = placed.left * recording.left;
    playing.rightGain = placed.right * recording.right;
    playing.leftPan.setTarget (playing.leftGain);
    playing.rightPan.setTarget (playing.rightGain);
}

// The channel's level, pan and pitch, read once per rendered block: the
// pool splits blocks at each MIDI message, so a change is heard from
// its own sample, and the gain ramp smooths the level's steps.
void OrchestraVoice::followChannel() noexcept
{
    const auto* channel = playing.channel;
    if (channel == nullptr || playing.region == nullptr)
        return;

    playing.channelChangesFollowed = channel->changeCount();
    playing.modulation.followChannel (channel);
    playing.controllerGain.setTarget (controllerGainTarget());

    const auto& r = *playing.region;
    ControllerEffect effect;
    if (r.controllers().numControllerAmounts > 0)
        effect = controllerEffect (r, *channel);

    // The pan controller turns the region's place by up to a full side,
    // unless the bank's own pan modulator does it instead.
    const float panController = playing.modulation.replacesPanController() ? 0.0f : 50.0f * controllerPanPosition (channel->controller (10));
    placePan (playing.regionPan + effect.pan + playing.modulation.panOffset() + panController);

    double cents = 0.0;
    if (playing.bank != nullptr && playing.bank->noteRules.regionBendRange)
    {
        // An SFZ region sets the wheel's reach itself, each way apart.
        const double wheel = (channel->pitchWheel() - ChannelState::wheelCentre) / 8192.0;
        cents = wheel * (wheel >= 0.0 ? r.controllers().bendUpCents : -r.controllers().bendDownCents) + channel->fineTuningCents()
                + 100.0 * channel->coarseTuningSemitones();
    }
    else if (playing.modulation.replacesWheel())
    {
        // The bank's own wheel modulator bends the note; the channel's
        // tunings still apply.
        cents = pitchOffsetCents (ChannelState::wheelCentre, channel->pitchBendRangeCents(), channel->fineTuningCents(), channel->coarseTuningSemitones());
    }
    else
    {
        cents = channel->pitchOffsetCents();
    }
    playing.pitchWheelSemitones = (float) ((cents + effect.cents) / 100.0);
}

// Everything followChannel works out comes from the channel's values and
// the note's own, so while no message arrives it would only repeat itself.
void OrchestraVoice::followChannelChanges() noexcept
{
    if (playing.channel != nullptr && playing.channel->changeCount() != playing.channelChangesFollowed)
        followChannel();
}

void OrchestraVoice::updatePitchRatio() noexcept
{
    if (playing.pitchSource == nullptr)
        return;

    const auto& r = *playing.pitchSource;
    const int key = fixedOr (r.synthesis.fixedKey, playing.note);
    const double semitones = playing.pitchWheelSemitones + playing.modulation.pitchOffsetCents() / 100.0
                             + (key - r.rootKey) * (double) r.keytrack / 100.0
                             + r.coarseTune
                             + r.fineTune / 100.0
                             + r.pitchCorrection / 100.0
                             + playing.extraCents / 100.0
                             + octaveTuningCents (key, r) / 100.0
                             + transpose->load();

    playing.pitchRatio = ControlMath::exp2 (semitones / 12.0) * r.sampleRate / pitchRate();
}

// A tuned key sounds its class's offset, scaled as the region scales its
// keys around the root (so a region that plays every key alike takes the
// root's), as FluidSynth tunes a voice.
double OrchestraVoice::octaveTuningCents (int key, const Region& pitchSource) const noexcept
{
    if (playing.channel == nullptr)
        return 0.0;
    const double root = playing.channel->octaveTuningCents (pitchSource.rootKey);
    return root + (double) pitchSource.keytrack / 100.0 * (playing.channel->octaveTuningCents (key) - root);
}

double OrchestraVoice::updateControl (int numSamples) noexcept
{
    return playing.pitchRatio * playing.modulation.nextControlBlock (numSamples) * playing.glide.next (numSamples);
}

void OrchestraVoice::glideFrom (double cents, double seconds) noexcept
{
    playing.glide.start (cents, seconds * envelopeRate());
}

void OrchestraVoice::stopNote (bool allowTailOff) noexcept
{
    if (allowTailOff && playing.oneShot && playing.region != nullptr)
        return;

    if (allowTailOff && playing.region != nullptr)
    {
        if (! playing.envelope.startRelease (envelopeRate()))
        {
            stopImmediately();
        }
        else
        {
            playing.released = true;
            playing.modulation.release();
        }
        return;
    }

    stopImmediately();
}

void OrchestraVoice::releaseEvenIfOneShot() noexcept
{
    playing.oneShot = false;
    stopNote (true);
}

void OrchestraVoice::pitchWheelMoved (int newPitchWheelValue) noexcept
{
    // A voice that follows its channel reads the wheel with the bend range
    // and tunings at its next block instead.
    if (playing.channel != nullptr)
        return;
    playing.pitchWheelSemitones = wheelToSemitones (newPitchWheelValue);
    updatePitchRatio();
}

void OrchestraVoice::stopImmediately() noexcept
{
    playing.envelope.reset();
    playing.region = nullptr;
    playing.pitchSource = nullptr;
    playing.channel = nullptr;
    playing.stream.reset();
    playing.bank.reset();
    held.letGo();
}

void OrchestraVoice::fadeOutFrom (OrchestraVoice& taken, double seconds) noexcept
{
    stopImmediately();

    if (taken.isSounding() && taken.playing.envelope.startFade (seconds, taken.envelopeRate()))
    {
        playing = std::move (taken.playing);
        taken.playing.bank.reset();
    }

    taken.stopImmediately();
}

// Shapes a run by the envelope, the controller gain, the volume LFO and
// the pan and adds it to the output (right null for a mono output, which
// gets the average of the two pan gains). False when the envelope ended on
// the way. The moving gains are gathered per sample into one array first,
// so the adding is a plain multiply-add the compiler vectorises; while
// nothing moves it is a single gain per side.
bool OrchestraVoice::mixRun (float* run, int count, VoiceShaping::VolumeRamp volume, float* left, float* right) noexcept
{
    auto& envelope = playing.envelope;
    auto& controllerGain = playing.controllerGain;
    const float noteGain = playing.velocityGain * playing.regionGain / 32768.0f;
    const bool panMoves = playing.leftPan.isRamping() || playing.rightPan.isRamping();
    const float leftGain = playing.leftPan.getTarget(), rightGain = playing.rightPan.getTarget();

    if (envelope.isSteady() && ! controllerGain.isRamping() && ! panMoves && volume.isFlat())
    {
        const float gain = envelope.level * controllerGain.getTarget() * noteGain * volume.to;
        addInto (run, count, gain * leftGain, gain * rightGain, left, right);
        return true;
    }

    // A steady note under the volume LFO (a tremolo held): the levels
    // would all be one, so they are not gathered.
    if (envelope.isSteady() && ! controllerGain.isRamping() && ! panMoves)
    {
        const float steady = envelope.level * controllerGain.getTarget() * noteGain;
        addLine (run, count, volume.from * steady, (volume.to - volume.from) / (float) count * steady, leftGain, rightGain, left, right);
        return true;
    }

    float gains[runLength];
    const int sounding = envelope.render (gains, count);
    // A ramp at rest stands at its target.
    float constant = noteGain;
    if (controllerGain.isRamping())
        controllerGain.applyTo (gains, sounding);
    else
        constant *= controllerGain.getTarget();
    const float from = volume.from * constant;
    const float step = (volume.to - volume.from) / (float) count * constant;

    if (! panMoves)
    {
        addRamped (run, gains, sounding, from, step, leftGain, rightGain, left, right);
    }
    else
    {
        for (int i = 0; i < sounding; ++i)
            run[i] *= gains[i] * (from + step * (float) (i + 1));
        float leftGains[runLength], rightGains[runLength];
        std::fill (leftGains, leftGains + sounding, 1.0f);
        std::fill (rightGains, rightGains + sounding, 1.0f);
        playing.leftPan.applyTo (leftGains, sounding);
        playing.rightPan.applyTo (rightGains, sounding);
        addPanned (run, sounding, leftGains, rightGains, left, right);
    }
    return sounding == count;
}

// A counted loop (SFZ count) may wrap at most once per run, so that each
// wrap is seen and the last pass is read without the loop: runs stay within
// the loop's length at the note's pitch, with an octave to spare for what
// the modulation adds.
int OrchestraVoice::countedRunLength (int wanted) const noexcept
{
    if (playing.passesLeft <= 1 || playing.region == nullptr)
        return wanted;
    const double loopLength = playing.region->loopEnd - playing.region->loopStart;
    const double framesPerSample = 2.0 * std::max (playing.pitchRatio, 1.0e-9);
    return (int) std::clamp (loopLength / framesPerSample, 1.0, (double) wanted);
}

namespace
{
// Frames a read may reach past its position: the sinc kernel's and the
// vector reads' windows, with room to spare.
constexpr int64_t readReach = 24;

// How many samples from `position`, `step` apart, stay below frame `limit`.
int samplesBefore (fixedpoint::Fixed position, fixedpoint::Fixed step, int64_t limit, int most) noexcept
{
    const fixedpoint::Fixed end = fixedpoint::toFixed ((double) limit);
    if (limit <= 0 || position >= end)
        return 0;
    if (step <= 0)
        return most;
    return (int) std::min<fixedpoint::Fixed> (most, (end - position - 1) / step + 1);
}
} // namespace

int OrchestraVoice::readRun (const Region& r, bool looping, double step, float* run, int wanted) noexcept
{
    const auto fixedStep = fixedpoint::toFixedStep (step);
    if (r.stream == nullptr)
        return SampleReader::read (r, looping, playing.position, fixedStep, run, wanted, interpolation);

    const auto view = r.stream->view (r.streamChannel);
    const int16_t* const frames = view.frames + r.streamFirst;
    int allowed = wanted;
    if (view.available < r.stream->numFrames())
    {
        // Only frames already read may be reached; a loop wholly inside
        // them keeps the position there.
        const int64_t readable = view.available - r.streamFirst - readReach;
        if (! (looping && r.loopEnd <= readable))
            allowed = samplesBefore (playing.position, fixedStep, readable, wanted);
    }

    const int got = allowed > 0 ? SampleReader::read (r, frames, looping, playing.position, fixedStep, run, allowed, interpolation) : 0;
    if (got > 0 && playing.starved)
    {
        playing.starved = false;
        playing.resumed = 0;
    }
    fadeIn (run, got);
    if (allowed == wanted || got < allowed)
        return got;

    // Late frames: silence until they come. The position moves on as if
    // they had sounded, so the note stays in time, and the two channels of
    // a stereo recording (two voices, which may run short a block apart)
    // stay in phase.
    std::fill (run + got, run + wanted, 0.0f);
    playing.position += (fixedpoint::Fixed) (wanted - got) * fixedStep;
    if (looping && r.loopEnd > r.loopStart && playing.position >= fixedpoint::toFixed (r.loopEnd))
        playing.position = fixedpoint::wrappedIntoLoop (playing.position, fixedpoint::toFixed (r.loopStart),
                                                        fixedpoint::toFixed (r.loopEnd - r.loopStart));
    else if (! looping && playing.position >= fixedpoint::toFixed (r.length))
        return got; // the recording ended meanwhile
    if (! playing.starved)
    {
        playing.starved = true;
        underruns.fetch_add (1, std::memory_order_relaxed);
    }
    return wanted;
}

// A note that resumes after an underrun rises over a few samples rather
// than jumping back in.
void OrchestraVoice::fadeIn (float* run, int count) noexcept
{
    for (int i = 0; i < count && playing.resumed < resumeFade; ++i)
        run[i] *= (float) ++playing.resumed / (float) resumeFade;
}

void OrchestraVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    auto& envelope = playing.envelope;
    if (envelope.stage == EnvelopeStage::idle || playing.region == nullptr || numSamples <= 0
        || output.getNumChannels() < 1)
        return;

    // A delayed region (SFZ delay) starts its recording and envelope late.
    if (playing.startDelaySamples > 0)
    {
        const auto wait = (int) std::min<int64_t> (playing.startDelaySamples, numSamples);
        playing.startDelaySamples -= wait;
        startSample += wait;
        numSamples -= wait;
        if (numSamples == 0)
            return;
    }

    followChannelChanges();
    updatePitchRatio();
    envelope.setAttackScale (attackScale->load());

    const auto& r = *playing.region;
    // Rendering never starts a release (only a note-off does), so whether
    // the loop is in force is settled for the whole call.
    const bool hasLoop = (r.loopMode & 1) != 0 && r.loopStart < r.loopEnd;
    const bool leavesLoopOnRelease = r.loopMode == (uint8_t) LoopMode::untilRelease;
    const bool looping = hasLoop && ! (leavesLoopOnRelease && playing.released);

    const bool stereo = output.getNumChannels() > 1;
    float* const left = output.getWritePointer (0, startSample);
    float* const right = stereo ? output.getWritePointer (1, startSample) : nullptr;
    auto& modulation = playing.modulation;

    // The recording is read a short run at a time into a buffer on the
    // stack, then filtered, shaped and added. While the pitch, filter or
    // volume moves within the note, a run is one control block.
    const bool moving = modulation.isMoving() || playing.glide.isGliding();
    const int length = moving ? VoiceShaping::controlBlock : runLength;
    if (! moving)
        modulation.skip (numSamples);

    static_assert (VoiceShaping::controlBlock <= runLength);
    float run[runLength];
    double step = playing.pitchRatio;
    // Whether the coming block's control was worked out ahead.
    bool controlled = false;
    for (int done = 0; done < numSamples;)
    {
        const int wanted = countedRunLength (std::min (length, numSamples - done));
        if (moving && ! controlled)
            step = updateControl (wanted);
        const auto volume = modulation.volumeRamp();
        const fixedpoint::Fixed before = playing.position;
        const int got = readRun (r, looping && playing.passesLeft != 1, step, run, wanted);
        if (playing.passesLeft > 1 && playing.position < before)
            --playing.passesLeft;

        // The next block's control (LFOs, envelope, the filter's response)
        // depends on nothing this block still does, so it is worked out
        // before this block is filtered: its long chain of dependent steps
        // then overlaps the filtering and mixing instead of holding the next
        // block up. The filter keeps this block's response until told.
        const int following = std::min (length, numSamples - done - wanted);
        controlled = moving && following > 0 && got == wanted && playing.passesLeft <= 1;
        const double nextStep = controlled ? playing.pitchRatio * modulation.nextControlBlock (following, true) * playing.glide.next (following) : step;

        modulation.filterRun (run, got);
        const bool sounding = mixRun (run, got, volume, left + done, right != nullptr ? right + done : nullptr);
        modulation.startNextBlock();
        if (! sounding || got < wanted)
        {
            stopImmediately();
            return;
        }
        done += got;
        step = nextStep;
    }
}
} // namespace quenvar
