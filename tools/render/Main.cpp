/*
 * Renders a standard MIDI file to a WAV file through the instrument, from the command line. main
 * parses the arguments, then starts the JUCE runtime. run then caps the sample cache and loads the
 * bank. It either lists the bank's instruments or reads the MIDI timeline, warns of each repair
 * the reader made, selects the instrument, sets parts mode, parameters and limiter, and hands the
 * timeline to OfflineRenderer, which writes into WavOutput. Every failure returns through failWith
 * with exit code 1, or 2 for a bad command line, and the output is committed only after a render
 * that succeeded.
 */
#include "MidiReadText.h"
#include "OfflineRenderer.h"
#include "OpcodeReport.h"
#include "RenderOptions.h"

#include "banks/DefaultInstrument.h"
#include "banks/BankReader.h"
#include "banks/stream/SampleStreamCache.h"
#include "instrument/ParameterRange.h"
#include "instrument/ParameterValues.h"
#include "language/Language.h"
#include "platform/Environment.h"
#include "processor/BankErrorText.h"
#include "processor/UserStreamSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

using namespace quenvar;
using namespace quenvar::render;

namespace
{
// Exit code for a command line the tool cannot use; failWith adds the pointer to --help only for
// this code.
constexpr int exitUsage = 2;
constexpr int exitFailure = 1;

int failWith (int code, const juce::String& message)
{
    std::cerr << "velmora-render: " << message << (code == exitUsage ? " (see --help)" : "") << std::endl;
    return code;
}

void warn (const juce::String& message)
{
    std::cerr << "velmora-render: warning: " << message << std::endl;
}

// Reads the bank and sets it playing, choosing the instrument its folder's
// map names, as the plug-in does when it opens a bank.
bool loadBank (Instrument& instrument, const juce::File& bank, juce::String& error)
{
    if (! bank.exists())
    {
        error = "bank not found: " + bank.getFullPathName();
        return false;
    }
    BankError reason;
    auto read = readBank (bank, reason);
    if (read == nullptr)
    {
        error = "cannot load bank " + bank.getFullPathName() + ": " + bankErrorText (reason);
        return false;
    }
    // The read bank is moved into the instrument with the default name from the bank's folder,
    // then fetched back through getBank, so the check below sees what the instrument actually
    // holds.
    instrument.setBank (std::move (read), readDefaultInstrumentName (bankFolderOf (bank)));
    const auto loaded = instrument.getBank();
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
        // One tab-separated line per preset: its position in the bank's list (the index
        // chooseInstrument accepts), then the preset's bank and program numbers and its name.
        std::cout << i << '\t' << preset.bank << '\t' << preset.program << '\t' << preset.name << '\n';
        // In verbose mode each preset line is followed by the report of its SFZ opcodes.
        if (options.verbose)
            reportSfzOpcodes (bank, options.bank, i, std::cout);
    }
}

bool chooseInstrument (Instrument& instrument, const RenderOptions& options, juce::String& error)
{
    const auto bank = instrument.getBank();
    // run calls this only after loadBank succeeded, so the bank is present and holds at least one
    // preset.
    const int count = (int) bank->presets.size();
    int index = 0;

    if (options.instrumentIndex.has_value())
    {
        index = *options.instrumentIndex;
        // With 3 presets, index 3 fails with "the bank has 3 (0 to 2)".
        if (index >= count)
        {
            error = "instrument " + juce::String (index) + " is out of range: the bank has " + juce::String (count) + " (0 to " + juce::String (count - 1) + ")";
            return false;
        }
    }
    else if (options.instrumentName.has_value())
    {
        index = -1;
        // The loop stops once index is set, so the first preset with exactly this name wins and
        // later duplicates are never chosen.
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

    // Both the indexed and the named choice reach here only after their check passed, so a failed
    // choice leaves the loaded selection untouched.
    instrument.selectPreset (index);
    return true;
}

// Said only when the limiter acted, beside the tool's other reports.
void reportLimiter (const Instrument& instrument, int64_t samplesWritten)
{
    const auto touched = instrument.getSamplesLimited();
    // Nothing is said when nothing was limited or nothing written, which also keeps the division
    // below from dividing by zero; 480 touched of 48000 written prints 1.00 %.
    if (touched <= 0 || samplesWritten <= 0)
        return;
    const double share = 100.0 * (double) touched / (double) samplesWritten;
    std::cerr << "velmora-render: limiter: " << touched << " samples touched ("
              << juce::String (share, 2) << " %)" << std::endl;
}

void applyParameters (ParameterValues& values, const RenderOptions& options)
{
    // Each key is a parameter id; ids parameterWithId does not know are skipped without a word,
    // and each value is read as a float.
    const auto& keys = options.parameterValues.getAllKeys();
    for (const auto& id : keys)
    {
        Parameter parameter;
        if (parameterWithId (id, parameter))
            values.set (parameter, options.parameterValues[id].getFloatValue());
    }
}

// The user's cache settings, with a small body budget: a render waits for
// the disk anyway, so a body read again costs a little time and no sound,
// and a long song on a big bank then holds little memory.
void keepFewBodies()
{
    applyUserStreamSettings();
    auto& cache = SampleStreamCache::instance();
    auto settings = cache.settings();
    // A user budget under 32 megabytes is kept as it is; only a larger one is cut down.
    settings.memoryBudgetBytes = std::min<int64_t> (settings.memoryBudgetBytes, 32 * StreamSettings::megabyte);
    cache.setSettings (settings);
}

int run (const RenderOptions& options)
{
    keepFewBodies();
    ParameterValues parameters;
    Instrument instrument (parameters.live(), options.polyphony.value_or (VoicePool::defaultPolyphony), options.interpolation);
    // The reasons a bank fails to load are Spanish texts; this tool speaks
    // English, whatever the user's setting.
    useEnglishForEveryone();

    juce::String error;
    if (! loadBank (instrument, options.bank, error))
        return failWith (exitFailure, error);

    if (options.listOnly)
    {
        listInstruments (*instrument.getBank(), options);
        return 0;
    }

    MidiTimeline timeline;
    std::vector<MidiReadNote> notes;
    // SysEx stays in the timeline only when parts are played, since the parts answer resets and a
    // single instrument does not.
    const auto readError = readMidiTimeline (options.midiFile, options.sampleRate, timeline, notes,
                                             playsParts (options) ? SysExEvents::kept : SysExEvents::dropped);
    if (readError != MidiReadError::none)
        return failWith (exitFailure, midiReadErrorText (readError, options.midiFile));
    // The reader's repairs are warnings only; the render goes on.
    for (const auto& note : notes)
        warn (midiReadNoteText (note));

    // The instrument is chosen only once the MIDI file has been read, and parts mode is switched
    // on after that choice.
    if (! chooseInstrument (instrument, options, error))
        return failWith (exitFailure, error);
    if (playsParts (options))
        instrument.setPartsMode (true);
    applyParameters (parameters, options);
    instrument.setLimiterOn (options.limiter);

    // The output file is opened only after the bank, the MIDI file and the instrument choice have
    // all passed.
    WavOutput output (options.output, options.sampleRate, options.bitsPerSample);
    if (! output.isOpen())
        return failWith (exitFailure, "cannot write output file " + options.output.getFullPathName());

    OfflineRenderer renderer (instrument, options.sampleRate, options.blockSize);
    if (! renderer.render (timeline, options.tailSeconds, output, error))
        return failWith (exitFailure, error);
    // Committing comes after a render that succeeded; a failed render returns before it.
    if (! output.commit())
        return failWith (exitFailure, "cannot write output file " + options.output.getFullPathName());
    reportLimiter (instrument, renderer.getSamplesWritten());
    // Underruns are reported after the limiter report, and only when at least one occurred.
    if (const auto underruns = instrument.getVoicePool().underrunCount(); underruns > 0)
        warn ("streamed notes ran out of frames " + juce::String ((juce::int64) underruns) + " times");
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const auto args = quenvar::platform::programArguments (argc, argv);

    // Help is checked before emptiness and before parsing, so --help or -h anywhere among the
    // arguments wins over any usage error.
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

    // The JUCE runtime starts only after the options parsed, so usage errors return without it;
    // deleteAll then removes JUCE's at-shutdown objects while that runtime still exists.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const int result = run (options);
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
