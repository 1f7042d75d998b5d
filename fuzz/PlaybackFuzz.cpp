// Hostile input for what plays: a bank (a SoundFont, or SFZ text over
// generated samples) loaded into an Instrument and played from a MIDI
// stream, at a fuzzed block size, sample rate, interpolation, polyphony and
// set of knob positions. No input may crash, and every output sample must
// be finite and at most 4.0 in magnitude for each voice that may be
// sounding: at the default gain of -12 dB one voice of a full-scale
// recording peaks near 0.3, so a sample beyond that means a voice, a filter
// or the room ran away. (A single bound of 4.0 would not do: sixteen notes
// of a loud sine in unison legitimately pass it.) A bank may also ask for
// more than full level itself (an SFZ "volume=20", a negative SoundFont
// attenuation, a resonant filter, a controller's gain, a modulator's
// boost); the bound grows by the most any of its regions asks for, so that
// what is checked is that the engine adds no gain of its own.
//
// The input, read leniently (a short input reads as zeros past its end):
//   header (12 bytes)  block size, rate and interpolation, polyphony, preset,
//                      format (even: SoundFont, odd: SFZ), attack, release,
//                      room mix, room size, transpose, rendered length
//   bank length        2 bytes, little-endian, clamped to what is left
//   bank               SoundFont bytes, or SFZ text cut at NUL bytes into
//                      up to four files ("0.sfz" .. "3.sfz", each an
//                      instrument and each reachable through #include)
//   MIDI               events until the end: a delta time in samples (one
//                      byte, or two when the first has its top bit set),
//                      then a message; a data byte first repeats the last
//                      status, and a message cut short by the next status
//                      byte or the end is passed on as short as it is.
//
// Every sample path an SFZ region names reads one of a few generated
// recordings (chosen by its file name), put in the bank's sample cache
// before its instruments are built, so that no input touches the disk.
#include "banks/model/SF2File.h"
#include "banks/sf2/Sf2Numbers.h"
#include "banks/sf2/SoundFontReader.h"
#include "banks/sfz/SfzFileSource.h"
#include "banks/sfz/SfzInstrumentBuilder.h"
#include "banks/sfz/SfzReader.h"
#include "instrument/Instrument.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Work allowed for one input: at most this many frames rendered (half a
// second at 48 kHz) and this many events played, so that thousands of
// inputs run each minute even with every voice sounding.
constexpr int maximumFrames = 24000;
constexpr size_t maximumEvents = 512;
constexpr float loudestPerVoice = 4.0f;

constexpr std::array<double, 4> sampleRates { 22050.0, 44100.0, 48000.0, 96000.0 };
constexpr std::array<int, 8> largeBlocks { 256, 480, 1000, 2048, 4096, 4097, 8191, 8192 };

// The input read front to back; past its end it reads zeros.
class InputReader
{
public:
    InputReader (const uint8_t* bytes, size_t length) :
        data (bytes), size (length) {}

    uint8_t next() noexcept { return position < size ? data[position++] : 0; }
    uint8_t peek() const noexcept { return position < size ? data[position] : 0; }
    bool atEnd() const noexcept { return position >= size; }
    size_t remaining() const noexcept { return size - std::min (position, size); }

    const uint8_t* take (size_t length) noexcept
    {
        const auto* start = data + position;
        position += length;
        return start;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

float between (uint8_t byte, float low, float high)
{
    return low + (high - low) * (float) byte / 255.0f;
}

struct Settings
{
    int blockSize = 1;
    double sampleRate = 44100.0;
    quenvar::Interpolation interpolation = quenvar::Interpolation::linear;
    int polyphony = 1;
    int preset = 0;
    bool sfz = false;
    float attack = 1.0f, release = 1.0f, reverbMix = 0.0f, reverbSize = 0.0f, transpose = 0.0f;
    int numFrames = 0;
};

// Mostly small blocks, since hosts use them and they cut every voice's work
// into the most pieces; now and then a large one.
int blockSizeFrom (uint8_t byte)
{
    return byte < 0xc0 ? 1 + byte : largeBlocks[(size_t) (byte & 7)];
}

Settings readSettings (InputReader& input)
{
    Settings s;
    s.blockSize = blockSizeFrom (input.next());
    const auto rateAndInterpolation = input.next();
    s.sampleRate = sampleRates[(size_t) (rateAndInterpolation & 3)];
    s.interpolation = (quenvar::Interpolation) ((rateAndInterpolation >> 2) % 3);
    s.polyphony = 1 + input.next() % 64;
    s.preset = input.next();
    s.sfz = (input.next() & 1) != 0;
    s.attack = between (input.next(), 0.05f, 4.0f);
    s.release = between (input.next(), 0.05f, 8.0f);
    s.reverbMix = between (input.next(), 0.0f, 1.0f);
    s.reverbSize = between (input.next(), 0.0f, 1.0f);
    s.transpose = std::round (between (input.next(), -12.0f, 12.0f));
    s.numFrames = std::min (maximumFrames, (1 + input.next()) * 128);
    // The header's twelfth byte is kept for later settings.
    input.next();
    return s;
}

//==============================================================================
// The generated recordings an SFZ region may name.
std::vector<int16_t> frames (size_t count, int16_t (*shape) (size_t))
{
    std::vector<int16_t> result (count);
    for (size_t i = 0; i < count; ++i)
        result[i] = shape (i);
    return result;
}

std::unique_ptr<quenvar::SampleBuffer> recording (int kind)
{
    auto sample = std::make_unique<quenvar::SampleBuffer>();
    switch (kind)
    {
        case 0: // a looped sine
            sample->samples = frames (441, [] (size_t i)
                                      { return (int16_t) (20000.0 * std::sin ((double) i * 0.0628318)); });
            sample->loopStart = 0;
            sample->loopEnd = 440;
            break;
        case 1: // a stereo saw at 48 kHz, both channels one after the other
            sample->samples = frames (2000, [] (size_t i)
                                      { return (int16_t) ((int) (i % 100) * 600 - 30000); });
            sample->numChannels = 2;
            sample->sampleRate = 48000.0;
            break;
        case 2: // a full-scale square, looped whole, at a low rate
            sample->samples = frames (64, [] (size_t i)
                                      { return (int16_t) (i % 16 < 8 ? 32767 : -32768); });
            sample->sampleRate = 22050.0;
            sample->loopStart = 0;
            sample->loopEnd = 63;
            break;
        case 3: // one frame at the lowest value
            sample->samples = { -32768 };
            break;
        case 4: // noise at a high rate, looped in the middle
            sample->samples = frames (4096, [] (size_t i)
                                      { return (int16_t) ((i * 2654435761u) >> 16); });
            sample->sampleRate = 96000.0;
            sample->loopStart = 1000;
            sample->loopEnd = 3000;
            break;
        default: // stereo silence at a very low rate with a tiny loop
            sample->samples.assign (20, 0);
            sample->numChannels = 2;
            sample->sampleRate = 8000.0;
            sample->loopStart = 2;
            sample->loopEnd = 5;
            break;
    }
    return sample;
}

constexpr int numRecordings = 6;

// The recording a path reads: by its file name's bytes, so that a dictionary
// word ("a.wav", "b.wav", ...) picks one.
int recordingFor (const juce::String& samplePath)
{
    unsigned int sum = 0;
    const auto name = samplePath.fromLastOccurrenceOf ("/", false, false);
    for (const auto* c = name.toRawUTF8(); *c != 0; ++c)
        sum += (unsigned char) *c;
    return (int) (sum % numRecordings);
}

//==============================================================================
const juce::File& sfzFolder()
{
    static const juce::File folder ("/velmora-playback-fuzz");
    return folder;
}

constexpr int maximumSfzFiles = 4;

juce::File sfzFile (int index)
{
    return sfzFolder().getChildFile (juce::String (index) + ".sfz");
}

// Every instrument the texts hold, built over the generated recordings.
std::shared_ptr<quenvar::SF2File> sfzBank (const uint8_t* text, size_t size)
{
    quenvar::SfzMemoryFiles files;
    size_t start = 0;
    for (int index = 0; index < maximumSfzFiles; ++index)
    {
        const bool last = index + 1 == maximumSfzFiles;
        const auto* found = start < size ? static_cast<const uint8_t*> (std::memchr (text + start, 0, size - start)) : nullptr;
        const size_t end = (found != nullptr && ! last) ? (size_t) (found - text) : size;
        if (start < end)
            files.add (sfzFile (index), std::string (reinterpret_cast<const char*> (text) + start, end - start));
        start = end + 1;
    }

    auto bank = std::make_shared<quenvar::SF2File>();
    std::vector<std::vector<quenvar::SfzRegionDef>> definitions;
    for (int index = 0; index < maximumSfzFiles; ++index)
    {
        auto regions = quenvar::parseSfzFile (sfzFile (index), files, 8 * size + 4096);
        if (regions.empty())
            continue;
        const int position = (int) bank->presets.size();
        bank->presets.push_back ({ juce::String (index), position / 128, position % 128 });
        definitions.push_back (std::move (regions));
    }
    if (definitions.empty())
        return nullptr;

    bank->sfz = std::make_unique<quenvar::SfzInstrumentStore> (std::move (definitions));
    bank->noteRules = quenvar::NoteRules::sfz();
    bank->path = sfzFolder().getFullPathName();

    auto& store = *bank->sfz;
    for (const auto& instrument : store.definitions)
        for (const auto& definition : instrument)
            if (store.sampleCache.count (definition.samplePath) == 0)
                store.sampleCache.emplace (definition.samplePath, recording (recordingFor (definition.samplePath)));
    return bank;
}

std::shared_ptr<quenvar::SF2File> soundFontBank (const uint8_t* bytes, size_t size)
{
    auto bank = std::make_shared<quenvar::SF2File>();
    auto error = quenvar::BankError::none;
    if (! quenvar::readSoundFont (*bank, juce::MemoryBlock (bytes, size), "/velmora-playback-fuzz/bank.sf2", error))
        return nullptr;
    return bank;
}

//==============================================================================
struct Event
{
    int frame;
    std::array<uint8_t, 3> bytes;
    int numBytes;
};

int dataBytesOf (uint8_t status)
{
    if (status >= 0xf0)
        return status == 0xf2 ? 2 : (status == 0xf1 || status == 0xf3) ? 1
                                                                       : 0;
    const int kind = status & 0xf0;
    return (kind == 0xc0 || kind == 0xd0) ? 1 : 2;
}

// The stream's events that fall inside the rendered length.
std::vector<Event> readEvents (InputReader& input, int numFrames)
{
    std::vector<Event> events;
    int frame = 0;
    uint8_t runningStatus = 0;

    while (! input.atEnd() && events.size() < maximumEvents)
    {
        int delta = input.next();
        if ((delta & 0x80) != 0)
            delta = ((delta & 0x7f) << 8) | input.next();
        frame += delta;

        Event event { frame, {}, 0 };
        if ((input.peek() & 0x80) != 0)
            runningStatus = input.next();
        if (runningStatus == 0 || runningStatus == 0xf0 || runningStatus == 0xf7)
        {
            // No status yet, or system exclusive: nothing to play.
            input.next();
            continue;
        }

        event.bytes[0] = runningStatus;
        event.numBytes = 1;
        for (int i = dataBytesOf (runningStatus); i > 0 && ! input.atEnd() && (input.peek() & 0x80) == 0; --i)
            event.bytes[(size_t) event.numBytes++] = input.next();
        // System messages end running status, as on a MIDI cable.
        if (runningStatus >= 0xf0)
            runningStatus = 0;

        if (frame < numFrames)
            events.push_back (event);
    }
    return events;
}

//==============================================================================
// The most gain, in centibels, one region asks for above full level.
float regionBoostCentibels (const quenvar::Region& region)
{
    using Target = quenvar::RegionControllers::ControllerTarget;
    float boost = -region.attenuation + std::max (region.synthesis.filterResonanceCb, 0.0f);

    for (const auto& modulator : region.synthesis.modulators)
        if (modulator.destination == quenvar::sf2::initialAttenuation || modulator.destination == quenvar::sf2::initialFilterQ)
            boost += std::abs ((float) modulator.amount);

    const auto& controllers = region.controllers();
    float amplitudePercent = 100.0f;
    for (int i = 0; i < controllers.numControllerAmounts; ++i)
    {
        const auto& amount = controllers.controllerAmounts[(size_t) i];
        if (amount.target == Target::volumeDecibels)
            boost += 10.0f * std::abs (amount.amount);
        else if (amount.target == Target::amplitudePercent)
            amplitudePercent += std::abs (amount.amount);
    }
    return boost + 200.0f * std::log10 (amplitudePercent / 100.0f);
}

// How much louder than full level the bank's loudest region may play: at
// least 1.
float bankHeadroom (const quenvar::SF2File& bank)
{
    float boost = 0.0f;
    for (int preset = 0; preset < (int) bank.presets.size(); ++preset)
        for (const auto& region : bank.regionsForPreset (preset))
            boost = std::max (boost, regionBoostCentibels (region));
    return std::pow (10.0f, boost / 200.0f);
}

[[noreturn]] void fail (const char* what, int channel, int frame, float value)
{
    std::fprintf (stderr, "PlaybackFuzz: %s output at channel %d, frame %d: %g\n", what, channel, frame, (double) value);
    std::abort();
}

void checkBlock (const juce::AudioBuffer<float>& buffer, int firstFrame, float loudestSample)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if (! std::isfinite (samples[i]))
                fail ("non-finite", channel, firstFrame + i, samples[i]);
            if (std::abs (samples[i]) > loudestSample)
                fail ("too loud", channel, firstFrame + i, samples[i]);
        }
    }
}

// The knobs at the input's positions; gain stays at its default.
struct Knobs
{
    std::array<std::atomic<float>, quenvar::numParameters> values;
    quenvar::LiveParameters live;

    explicit Knobs (const Settings& s)
    {
        for (size_t i = 0; i < quenvar::numParameters; ++i)
        {
            values[i].store (quenvar::parameterTable[i].defaultValue);
            live.values[i] = &values[i];
        }
        values[(size_t) quenvar::Parameter::attack].store (s.attack);
        values[(size_t) quenvar::Parameter::release].store (s.release);
        values[(size_t) quenvar::Parameter::reverbMix].store (s.reverbMix);
        values[(size_t) quenvar::Parameter::reverbSize].store (s.reverbSize);
        values[(size_t) quenvar::Parameter::transpose].store (s.transpose);
    }
};

void play (quenvar::Instrument& instrument, const Settings& s, const std::vector<Event>& events, float headroom)
{
    juce::AudioBuffer<float> buffer (2, s.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (maximumEvents * 8);

    // The most voices that may have sounded so far: the room goes on
    // sounding what they played after they end.
    const auto& pool = instrument.getVoicePool();
    int voicesHeard = 0;

    size_t next = 0;
    for (int start = 0; start < s.numFrames; start += s.blockSize)
    {
        const int length = std::min (s.blockSize, s.numFrames - start);
        buffer.setSize (2, length, false, false, true);
        midi.clear();
        for (; next < events.size() && events[next].frame < start + length; ++next)
            midi.addEvent (events[next].bytes.data(), events[next].numBytes, events[next].frame - start);

        // Any message may start voices (a note, a release trigger, a pedal
        // let go) that end again within the block: then all of them count,
        // the pool's as many fading voices too.
        const int sounding = pool.activeVoiceCount() + pool.fadingVoiceCount();
        voicesHeard = std::max (voicesHeard, midi.isEmpty() ? sounding : 2 * pool.getNumVoices());

        instrument.process (buffer, midi);
        voicesHeard = std::max (voicesHeard, pool.activeVoiceCount() + pool.fadingVoiceCount());
        checkBlock (buffer, start, loudestPerVoice * headroom * (float) std::max (voicesHeard, 1));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    InputReader input (data, size);
    const auto settings = readSettings (input);

    const size_t low = input.next();
    const size_t high = input.next();
    const size_t bankSize = std::min (input.remaining(), low | (high << 8));
    const auto* bankBytes = input.take (bankSize);
    auto bank = settings.sfz ? sfzBank (bankBytes, bankSize) : soundFontBank (bankBytes, bankSize);
    if (bank == nullptr)
        return 0;

    const auto events = readEvents (input, settings.numFrames);

    Knobs knobs (settings);
    quenvar::Instrument instrument (knobs.live, settings.polyphony, settings.interpolation);
    instrument.prepare (settings.sampleRate);
    instrument.setBank (bank, {});

    // Program changes may select any instrument, so every one is built.
    const int numPresets = (int) bank->presets.size();
    for (int index = 0; index < numPresets; ++index)
    {
        instrument.selectPreset (index);
        instrument.buildSelectedInstrument();
    }
    instrument.selectPreset (settings.preset % std::max (numPresets, 1));

    play (instrument, settings, events, bankHeadroom (*bank));
    return 0;
}
