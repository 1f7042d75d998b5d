// How close whole General MIDI songs sound to FluidSynth's renders of them.
// Every song of Debian's planetblupi-music-midi (or the files given) is
// rendered through each bank by velmora-render and by fluidsynth, reverb and
// chorus off on both sides, 44.1 kHz, 32-bit float; the figures are a
// Markdown table.
//
// The distance is the sound over time: third-octave band energies (50 Hz to
// 16 kHz) of consecutive half-second windows of both renders, each render's
// level moved once for the whole song so that its total power is 0 dB (the
// two players stage their gain differently), every band raised to a floor
// 50 dB below the loudest band of either song; per window the RMS over the
// bands of the dB difference, and the median over the windows where either
// side sounds. Identical renders are 0 dB apart; a part played by the wrong
// instrument moves the bands of every window it sounds in.
//
//   build/bench/SongDistanceBench path/to/velmora-render [extra velmora-render options...]
#include "support/FluidSynthRender.h"
#include "support/RenderDistance.h"
#include "support/ToolRun.h"
#include "support/WavReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace quenvar::test;

namespace
{
constexpr double sampleRate = 44100.0;
constexpr double windowSeconds = 0.5;

struct SongFigures
{
    double distanceDb = 0.0;
    double ourRmsDb = 0.0, theirRmsDb = 0.0;
    double ourPeak = 0.0, theirPeak = 0.0;
    juce::String limiter;
};

double rmsDb (const juce::AudioBuffer<float>& sound, int length)
{
    double sum = 0.0;
    for (int channel = 0; channel < sound.getNumChannels(); ++channel)
        for (int i = 0; i < length; ++i)
            sum += (double) sound.getSample (channel, i) * sound.getSample (channel, i);
    return 10.0 * std::log10 (std::max (sum / std::max (1, length * sound.getNumChannels()), 1.0e-20));
}

double peakOf (const juce::AudioBuffer<float>& sound, int length)
{
    double peak = 0.0;
    for (int channel = 0; channel < sound.getNumChannels(); ++channel)
        peak = std::max (peak, (double) sound.getMagnitude (channel, 0, length));
    return peak;
}

// Per-window band levels, each song moved so that its whole power is 0 dB.
std::vector<std::vector<double>> windowBands (const juce::AudioBuffer<float>& sound, int length)
{
    const int window = (int) (windowSeconds * sampleRate);
    std::vector<std::vector<double>> windows;
    for (int from = 0; from + window <= length; from += window)
        windows.push_back (thirdOctaveBandsDb (sound, from, window, sampleRate));

    double total = 0.0;
    for (const auto& bands : windows)
        for (const double band : bands)
            total += std::pow (10.0, band / 10.0);
    const double offset = 10.0 * std::log10 (std::max (total, 1.0e-20));
    for (auto& bands : windows)
        for (auto& band : bands)
            band -= offset;
    return windows;
}

double medianWindowDistance (const juce::AudioBuffer<float>& ours, const juce::AudioBuffer<float>& theirs, int length)
{
    const auto a = windowBands (ours, length), b = windowBands (theirs, length);
    double loudest = -400.0;
    for (const auto* side : { &a, &b })
        for (const auto& bands : *side)
            loudest = std::max (loudest, *std::max_element (bands.begin(), bands.end()));
    const double floor = loudest - distanceFloorDb;

    std::vector<double> distances;
    for (size_t w = 0; w < std::min (a.size(), b.size()); ++w)
    {
        double sum = 0.0;
        bool sounds = false;
        for (size_t band = 0; band < a[w].size(); ++band)
        {
            sounds = sounds || a[w][band] > floor || b[w][band] > floor;
            const double difference = std::max (a[w][band], floor) - std::max (b[w][band], floor);
            sum += difference * difference;
        }
        if (sounds)
            distances.push_back (std::sqrt (sum / (double) a[w].size()));
    }
    if (distances.empty())
        return 0.0;
    std::sort (distances.begin(), distances.end());
    return distances[distances.size() / 2];
}

juce::String limiterLine (const ToolRun& run)
{
    for (const auto& text : { run.output, run.errors })
        for (const auto& line : juce::StringArray::fromLines (text))
            if (line.containsIgnoreCase ("limiter"))
                return line.fromFirstOccurrenceOf ("limiter", false, true).trimCharactersAtStart (": ").trim();
    return "-";
}

bool measureSong (const juce::String& render, const juce::StringArray& extra, const juce::File& bank, const juce::File& song, const juce::File& work, SongFigures& figures)
{
    const auto ourFile = work.getChildFile ("velmora.wav");
    juce::StringArray args { bank.getFullPathName(), song.getFullPathName(), ourFile.getFullPathName(), "--rate", "44100", "--bits", "32f", "--reverb-mix", "0" };
    args.addArray (extra);
    const auto run = runTool (render, args, work);
    Wav ours;
    if (run.exitCode != 0 || ! readWav (ourFile, ours))
    {
        std::fprintf (stderr, "velmora-render failed on %s: %s\n", song.getFileName().toRawUTF8(), run.errors.toRawUTF8());
        return false;
    }

    FluidSynthSettings settings;
    settings.floatFrames = true;
    const auto theirs = renderWithFluidSynth (bank, song, work, settings);
    if (! theirs.ok)
        return false;

    const int length = std::min (ours.audio.getNumSamples(), theirs.wav.audio.getNumSamples());
    figures.distanceDb = medianWindowDistance (ours.audio, theirs.wav.audio, length);
    figures.ourRmsDb = rmsDb (ours.audio, length);
    figures.theirRmsDb = rmsDb (theirs.wav.audio, length);
    figures.ourPeak = peakOf (ours.audio, ours.audio.getNumSamples());
    figures.theirPeak = peakOf (theirs.wav.audio, theirs.wav.audio.getNumSamples());
    figures.limiter = limiterLine (run);
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2 || ! fluidSynthInstalled())
    {
        std::fprintf (stderr, "usage: SongDistanceBench path/to/velmora-render [velmora-render options...] (needs fluidsynth)\n");
        return 2;
    }
    const juce::String render = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]).getFullPathName();
    juce::StringArray extra;
    for (int i = 2; i < argc; ++i)
        extra.add (argv[i]);

    const juce::File songs ("/usr/share/planetblupi/music");
    auto songFiles = songs.findChildFiles (juce::File::findFiles, false, "*.mid");
    songFiles.sort();
    const juce::File banks[] = { juce::File ("/usr/share/sounds/sf2/FluidR3_GM.sf2"), juce::File ("/usr/share/sounds/sf2/TimGM6mb.sf2") };

    const auto work = juce::File::createTempFile ("songs");
    work.createDirectory();

    std::printf ("| bank | song | distance dB | RMS dBFS velmora / fluidsynth | peak velmora / fluidsynth | limiter |\n");
    std::printf ("|---|---|---|---|---|---|\n");
    for (const auto& bank : banks)
        for (const auto& song : songFiles)
        {
            SongFigures figures;
            if (! measureSong (render, extra, bank, song, work, figures))
                continue;
            std::printf ("| %s | %s | %.1f | %.1f / %.1f | %.2f / %.2f | %s |\n", bank.getFileNameWithoutExtension().toRawUTF8(), song.getFileNameWithoutExtension().toRawUTF8(), figures.distanceDb, figures.ourRmsDb, figures.theirRmsDb, figures.ourPeak, figures.theirPeak, figures.limiter.toRawUTF8());
            std::fflush (stdout);
        }
    work.deleteRecursively();
    return 0;
}
