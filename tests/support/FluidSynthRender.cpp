/*
 * Runs the FluidSynth program at a fixed path to render a bank and MIDI file to a WAV, or to list
 * a bank's presets. Tests use it as a reference to compare against. Settings become command-line
 * flags, with reverb and chorus always off. An interpolation choice becomes a shell command in a
 * file passed with -f. Output is read back through readWav, and `ok` is set only if the program
 * exited 0 and the WAV was read.
 */
#include "FluidSynthRender.h"

#include <algorithm>

namespace quenvar::test
{
namespace
{
const juce::File fluidSynth ("/usr/bin/fluidsynth");
} // namespace

std::vector<float> FluidSynthRender::channel (int index) const
{
    // An empty vector for a failed render or a channel index past the last.
    if (! ok || index >= wav.audio.getNumChannels())
        return {};
    const float* frames = wav.audio.getReadPointer (index);
    return { frames, frames + wav.audio.getNumSamples() };
}

bool fluidSynthInstalled()
{
#if JUCE_WINDOWS
    // Under Wine the Linux program is visible through Z:, but a Windows
    // program cannot run it.
    return false;
#else
    return fluidSynth.existsAsFile();
#endif
}

FluidSynthRender renderWithFluidSynth (const juce::File& bank, const juce::File& midi, const juce::File& workFolder, const FluidSynthSettings& settings, const juce::String& name, const juce::StringArray& options)
{
    const auto wav = workFolder.getChildFile (name);
    // Deleting the old WAV first stops a leftover file from an earlier run being read as this
    // run's output.
    wav.deleteFile();

    // FluidSynth flags: -n means no MIDI driver, -i no shell, -q quiet, -F render to file, -r
    // sample rate, and -o sets one setting.
    juce::StringArray args { "-ni", "-q", "-F", wav.getFullPathName(), "-r", juce::String (settings.sampleRate), "-o", "synth.reverb.active=0", "-o", "synth.chorus.active=0" };
    // A negative gain leaves FluidSynth's default.
    if (settings.gain >= 0.0f)
        args.addArray ({ "-g", juce::String (settings.gain) });
    if (settings.floatFrames)
        args.addArray ({ "-O", "float" });
    for (const auto& option : options)
        args.addArray ({ "-o", option });
    // A negative interpolation leaves FluidSynth's default; any other value is sent as an "interp"
    // command.
    if (settings.interpolation >= 0)
    {
        // Shell commands, run before the file plays.
        const auto commands = workFolder.getChildFile (name + ".commands");
        commands.replaceWithText ("interp " + juce::String (settings.interpolation) + "\n");
        args.addArray ({ "-f", commands.getFullPathName() });
    }
    args.addArray ({ bank.getFullPathName(), midi.getFullPathName() });

    FluidSynthRender render;
    render.run = runTool (fluidSynth.getFullPathName(), args, workFolder);
    render.ok = render.run.exitCode == 0 && readWav (wav, render.wav);
    return render;
}

std::vector<juce::String> fluidSynthPresets (const juce::File& bank)
{
    // The shell reads its commands from a file; the audio goes nowhere.
    const auto work = juce::File::createTempFile ("");
    work.createDirectory();
    const auto commands = work.getChildFile ("commands.txt");
    commands.replaceWithText ("inst 1\n");
    const auto run = runTool (fluidSynth.getFullPathName(),
                              { "-ni", "-a", "file", "-o", "audio.file.name=/dev/null", "-f", commands.getFullPathName(), bank.getFullPathName() },
                              work);
    work.deleteRecursively();

    // Lines such as "000-048 Strings".
    std::vector<juce::String> list;
    for (const auto& line : juce::StringArray::fromLines (run.output))
        if (line.length() > 8 && line[3] == '-' && line.substring (0, 3).containsOnly ("0123456789"))
            list.push_back (line.trimEnd());
    std::sort (list.begin(), list.end());
    return list;
}
} // namespace quenvar::test
