#include "OfflineRenderer.h"
#include "OpcodeReport.h"
#include "RenderOptions.h"

#include "language/Language.h"
#include "processor/BankErrorText.h"

#include <iostream>

using namespace quenvar;
using namespace quenvar::render;

namespace
{
constexpr int exitUsage = 2;
constexpr int exitFailure = 1;

int failWith (int code, const juce::String& message)
{
    std::cerr << "velmora-render: " << message << (code == exitUsage ? " (see --help)" : "") << std::endl;
    return code;
}

bool loadBank (QuenvarAudioProcessor& processor, const juce::File& bank, juce::String& error)
{
    if (! bank.exists())
    {
        error = "bank not found: " + bank.getFullPathName();
        return false;
    }
    BankError reason;
    if (! processor.loadBank (bank, reason))
    {
        error = "cannot load bank " + bank.getFullPathName() + ": " + bankErrorText (reason);
        return false;
    }
    const auto loaded = processor.getCurrentBank();
    if (loaded == nullptr || loaded->presets.empty())
    {
        error = "the bank has no instruments: " + bank.getFullPathName();
        return false;
    }
    return true;
}

void listInstruments (const SF2File& bank, const RenderOptions& options)
{
    for (size_t i = 0; i < bank.presets.size(); ++i)
    {
        const auto& preset = bank.presets[i];
        std::cout << i << '\t' << preset.bank << '\t' << preset.program << '\t' << preset.name << '\n';
        if (options.verbose)
            reportSfzOpcodes (bank, options.bank, i, std::cout);
    }
}

bool chooseInstrument (QuenvarAudioProcessor& processor, const RenderOptions& options, juce::String& error)
{
    const auto bank = processor.getCurrentBank();
    const int count = (int) bank->presets.size();
    int index = 0;

    if (options.instrumentIndex.has_value())
    {
        index = *options.instrumentIndex;
        if (index >= count)
        {
            error = "instrument " + juce::String (index) + " is out of range: the bank has " + juce::String (count) + " (0 to " + juce::String (count - 1) + ")";
            return false;
        }
    }
    else if (options.instrumentName.has_value())
    {
        index = -1;
        for (int i = 0; i < count && index < 0; ++i)
            if (bank->presets[(size_t) i].name == *options.instrumentName)
                index = i;
        if (index < 0)
        {
            error = "no instrument named '" + *options.instrumentName + "' in the bank";
            return false;
        }
    }
    else
    {
        return true; // keep what the bank selected on loading
    }

    processor.setCurrentProgram (index);
    return true;
}

void applyParameters (QuenvarAudioProcessor& processor, const RenderOptions& options)
{
    const auto& keys = options.parameterValues.getAllKeys();
    for (const auto& id : keys)
        if (auto* parameter = processor.getParameterState().getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (options.parameterValues[id].getFloatValue()));
}

int run (const RenderOptions& options)
{
    QuenvarAudioProcessor processor (options.polyphony.value_or (VoicePool::defaultPolyphony),
                                     options.interpolation,
                                     QuenvarAudioProcessor::DefaultBank::skip);
    // Messages from the loader are Spanish texts; this tool speaks English.
    englishUi.store (true);

    juce::String error;
    if (! loadBank (processor, options.bank, error))
        return failWith (exitFailure, error);

    if (options.listOnly)
    {
        listInstruments (*processor.getCurrentBank(), options);
        return 0;
    }

    MidiTimeline timeline;
    if (! readMidiTimeline (options.midiFile, options.sampleRate, timeline, error))
        return failWith (exitFailure, error);

    if (! chooseInstrument (processor, options, error))
        return failWith (exitFailure, error);
    applyParameters (processor, options);

    WavOutput output (options.output, options.sampleRate, options.bitsPerSample);
    if (! output.isOpen())
        return failWith (exitFailure, "cannot write output file " + options.output.getFullPathName());

    OfflineRenderer renderer (processor, options.sampleRate, options.blockSize);
    if (! renderer.waitForSelectedInstrument (120000))
        return failWith (exitFailure, "the selected SFZ instrument was not built in time");
    if (! renderer.render (timeline, options.tailSeconds, output, error))
        return failWith (exitFailure, error);
    if (! output.commit())
        return failWith (exitFailure, "cannot write output file " + options.output.getFullPathName());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << renderUsage() << std::endl;
        return 0;
    }
    if (args.isEmpty())
        return failWith (exitUsage, "usage: velmora-render --list BANK | BANK IN.mid OUT.wav [options]");

    RenderOptions options;
    juce::String error;
    if (! parseRenderOptions (args, options, error))
        return failWith (exitUsage, error);

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const int result = run (options);
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
