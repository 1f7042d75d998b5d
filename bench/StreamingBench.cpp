// Streaming figures: how soon a big instrument plays after it is selected
// (page cache cold and warm), the memory it holds while a few notes sound,
// how many voices stream from a cold cache in real time before one runs
// short, and the memory of several instruments on one bank. Each figure is
// printed beside the same bank held whole, measured in the same run.
//
//   StreamingBench [folder for the generated instrument, default /var/tmp]
//
// Generates an SFZ instrument of 240 stereo 10 s recordings (about 420 MB
// of WAV) and deletes it at the end. Cold runs drop the files from the
// page cache with posix_fadvise first (Linux).
#include "banks/BankReader.h"
#include "banks/stream/SampleStreamCache.h"
#include "instrument/Instrument.h"
#include "instrument/ParameterValues.h"
#include "support/WavWriter.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#if JUCE_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace quenvar;

namespace
{
constexpr int numRecordings = 240;
constexpr double recordingSeconds = 10.0;
constexpr double rate = 44100.0;
constexpr int blockSize = 64;
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

double residentMegabytes()
{
#if JUCE_LINUX
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
#else
    return 0.0;
#endif
}

// Drops a file's pages from the page cache, so the next read goes to disk.
void forgetFile (const juce::File& file)
{
#if JUCE_LINUX
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY);
    if (fd >= 0)
    {
        ::fdatasync (fd);
        ::posix_fadvise (fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close (fd);
    }
#else
    juce::ignoreUnused (file);
#endif
}

void forgetFolder (const juce::File& folderOrFile)
{
    if (folderOrFile.existsAsFile())
        forgetFile (folderOrFile);
    else
        for (const auto& entry : juce::RangedDirectoryIterator (folderOrFile, true, "*", juce::File::findFiles))
            forgetFile (entry.getFile());
}

// A stereo recording different for every key: a decaying tone of its own
// pitch, so that no two files are alike.
void writeInstrument (const juce::File& folder)
{
    folder.createDirectory();
    juce::String sfz;
    const int frames = (int) (recordingSeconds * rate);
    for (int i = 0; i < numRecordings; ++i)
    {
        test::WavWriter wav;
        wav.sampleRate = (uint32_t) rate;
        const double hz = 55.0 * std::pow (2.0, (i % 80) / 12.0);
        wav.channels = { test::sineWave (frames, hz, rate, 0.4f), test::sineWave (frames, hz * 1.003, rate, 0.4f) };
        const auto name = "r" + juce::String (i) + ".wav";
        wav.writeTo (folder.getChildFile (name));
        const int key = i % 128;
        const int layer = i / 128;
        sfz << "<region> sample=" << name << " key=" << key << " lovel=" << (layer == 0 ? 1 : 64) << " hivel=" << (layer == 0 ? 63 : 127)
            << "\n";
    }
    folder.getChildFile ("big.sfz").replaceWithText (sfz);
}

struct Player
{
    ParameterValues parameters;
    Instrument instrument { parameters.live(), 512 };
    std::shared_ptr<SF2File> bank;

    Player()
    {
        instrument.prepare (48000.0, blockSize);
        // The limiter's look-ahead would hold the first note back a block.
        instrument.setLimiterOn (false);
    }

    // Loads and selects the bank's first instrument (building it): what
    // selecting an instrument costs before its notes can sound.
    bool select (const juce::File& file, int preset = 0)
    {
        BankError error = BankError::none;
        bank = readBank (file, error);
        if (bank == nullptr)
            return false;
        instrument.setBank (bank, {});
        instrument.selectPreset (preset);
        instrument.buildSelectedInstrument();
        return true;
    }

    float block (const juce::MidiBuffer& midi = {})
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        instrument.process (buffer, midi);
        return buffer.getMagnitude (0, blockSize);
    }

    // Notes on these keys (all at once) in the next block; its loudness.
    float notes (std::initializer_list<int> keys, int velocity = 100)
    {
        juce::MidiBuffer midi;
        for (int key : keys)
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity), 0);
        return block (midi);
    }
};

void setStreaming (bool stream)
{
    auto settings = SampleStreamCache::instance().settings();
    settings.keepBanksWhole = ! stream;
    SampleStreamCache::instance().setSettings (settings);
}

// Selecting the instrument and playing one note, in milliseconds, and
// whether the note sounded in its first block.
void timeSelection (const char* name, const juce::File& bank, int preset, int key)
{
    for (const bool stream : { false, true })
        for (const bool cold : { true, false })
        {
            setStreaming (stream);
            if (cold)
                forgetFolder (bank);
            Player player;
            const auto start = Clock::now();
            if (! player.select (bank, preset))
            {
                std::printf ("  %s: cannot read\n", name);
                return;
            }
            const float level = player.notes ({ key });
            const double ms = millisecondsSince (start);
            std::printf ("  %-28s %-8s %-5s first note after %8.1f ms%s\n", name, stream ? "streamed" : "whole", cold ? "cold" : "warm", ms,
                         level > 0.0f ? "" : " (silent!)");
        }
}

void memoryWhilePlaying (const juce::File& bank, double sampleMegabytes)
{
    // Streamed first: memory the whole bank leaves to the allocator would
    // hide what streaming takes.
    for (const bool stream : { true, false })
    {
        setStreaming (stream);
        const double before = residentMegabytes();
        {
            Player player;
            player.select (bank);
            player.notes ({ 36, 48, 60, 72 });
            for (int i = 0; i < (int) (48000 / blockSize); ++i) // a second, in real time
            {
                player.block();
                std::this_thread::sleep_for (std::chrono::microseconds (1333));
            }
            auto& cache = SampleStreamCache::instance();
            std::printf ("  %-8s 4 notes sounding: %7.1f MB resident above the empty process (sample data %.0f MB); cache: heads %.1f MB, bodies %.1f MB\n",
                         stream ? "streamed" : "whole", residentMegabytes() - before, sampleMegabytes, (double) cache.headBytes() / 1048576.0,
                         (double) cache.bodyBytes() / 1048576.0);
        }
        SampleStreamCache::instance().releaseUnusedBodies();
    }
}

// `voices` notes (each its own recording) from a cold page cache, rendered
// at 48 kHz in 64-sample blocks no faster than real time, for three
// seconds: how many times a voice ran out of frames.
uint64_t underrunsWith (const juce::File& bank, int voices)
{
    setStreaming (true);
    SampleStreamCache::instance().releaseUnusedBodies();
    forgetFolder (bank);
    Player player;
    player.select (bank);
    juce::MidiBuffer midi;
    for (int v = 0; v < voices; ++v)
        midi.addEvent (juce::MidiMessage::noteOn (1, v % 128, (juce::uint8) (v < 128 ? 40 : 100)), 0);
    const auto period = std::chrono::duration<double> (blockSize / 48000.0);
    const auto start = Clock::now();
    player.block (midi);
    const int blocks = (int) (3.0 * 48000 / blockSize);
    for (int b = 1; b < blocks; ++b)
    {
        std::this_thread::sleep_until (start + std::chrono::duration_cast<Clock::duration> (period * b));
        player.block();
    }
    return player.instrument.getVoicePool().underrunCount();
}

uint64_t underrunsFromCold (const juce::File& bank, int voices)
{
    const auto underruns = underrunsWith (bank, voices);
    SampleStreamCache::instance().releaseUnusedBodies();
    return underruns;
}

void instancesOnOneBank (const juce::File& bank)
{
    for (const bool stream : { true, false })
    {
        setStreaming (stream);
        for (int count : { 1, 2, 8 })
        {
            const double before = residentMegabytes();
            {
                std::vector<std::unique_ptr<Player>> players;
                for (int i = 0; i < count; ++i)
                {
                    players.push_back (std::make_unique<Player>());
                    players.back()->select (bank);
                    players.back()->notes ({ 48, 60, 72 });
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (500));
                auto& cache = SampleStreamCache::instance();
                std::printf ("  %-8s %d instrument%s on the bank: %7.1f MB resident above the empty process; cache: heads %.1f MB, bodies %.1f MB\n",
                             stream ? "streamed" : "whole", count, count == 1 ? " " : "s", residentMegabytes() - before,
                             (double) cache.headBytes() / 1048576.0, (double) cache.bodyBytes() / 1048576.0);
            }
            SampleStreamCache::instance().releaseUnusedBodies();
        }
    }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File base (argc > 1 ? argv[1] : "/var/tmp");
    const auto folder = base.getChildFile ("velmora-streaming-bench");
    folder.deleteRecursively();

    std::printf ("Generating %d stereo %.0f s recordings in %s ...\n", numRecordings, recordingSeconds, folder.getFullPathName().toRawUTF8());
    writeInstrument (folder);
    const double sampleMegabytes = numRecordings * recordingSeconds * rate * 4.0 / 1048576.0;
    const auto settings = SampleStreamCache::instance().settings();
    std::printf ("%.0f MB of sample data; head %.2f s per recording; bodies in 16k-frame chunks by 4 threads; memory budget %lld MB\n\n", sampleMegabytes,
                 settings.headSeconds, (long long) (settings.memoryBudgetBytes / StreamSettings::megabyte));

    std::printf ("Selecting an instrument until its first note sounds:\n");
    timeSelection ("generated SFZ (420 MB)", folder, 0, 60);
    const juce::File fluid ("/usr/share/sounds/sf2/FluidR3_GM.sf2");
    if (fluid.existsAsFile())
    {
        timeSelection ("FluidR3_GM piano", fluid, 0, 60);
        timeSelection ("FluidR3_GM strings", fluid, 48, 60);
    }
    for (const auto* path : { "/usr/share/sounds/sf3/MuseScore_General.sf3", "/usr/share/sounds/sf2/MuseScore_General.sf3" })
        if (juce::File (path).existsAsFile())
        {
            timeSelection ("MuseScore_General.sf3", juce::File (path), 0, 60);
            break;
        }

    std::printf ("\nMemory while a few notes sound:\n");
    memoryWhilePlaying (folder, sampleMegabytes);

    std::printf ("\nVoices streaming from a cold page cache in real time (48 kHz, 64-sample blocks, 3 s):\n");
    for (int voices : { 16, 32, 64, 128, 240 })
        std::printf ("  %3d stereo notes (%3d voices): %llu underruns\n", voices, 2 * voices, (unsigned long long) underrunsFromCold (folder, voices));

    std::printf ("\nInstruments in one process on the same bank:\n");
    instancesOnOneBank (folder);

    folder.deleteRecursively();
    return 0;
}
