/*
 * Turns the command line into RenderOptions. parseRenderOptions handles the three bare flags
 * itself, passes every other --flag and the argument after it to parseOption, and keeps the rest
 * as positional paths. parseOption range-checks the fixed settings and falls through to a table of
 * processor parameters. Parsing stops at the first bad option; options already set stay set.
 * Conflicts between options and the count of paths are checked only once every argument has been
 * read.
 */
#include "RenderOptions.h"

namespace quenvar::render
{
namespace
{
// Options that set one of the processor's parameters, with the range the
// parameter accepts, so a value out of range is a usage error rather than a
// silently clamped render.
struct ParameterOption
{
    const char* flag;
    const char* parameterId;
    double minimum, maximum;
    // When set, a fractional value is refused rather than rounded, so --transpose 1.5 is an error.
    bool wholeNumber;
};

constexpr ParameterOption parameterOptions[] = {
    { "--gain", "gain", -40.0, 12.0, false },
    { "--attack", "attack", 0.05, 4.0, false },
    { "--release", "release", 0.05, 8.0, false },
    { "--reverb-mix", "reverbMix", 0.0, 1.0, false },
    { "--reverb-size", "reverbSize", 0.0, 1.0, false },
    { "--transpose", "transpose", -12.0, 12.0, true },
};

struct InterpolationName
{
    const char* name;
    Interpolation interpolation;
};

constexpr InterpolationName interpolationNames[] = {
    { "linear", Interpolation::linear },
    { "cubic", Interpolation::cubic },
    { "sinc", Interpolation::sinc },
};

bool fail (juce::String& error, const juce::String& message)
{
    error = message;
    return false;
}

bool parseNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    // Only digits, signs, a point and exponent letters pass, so text such as '12abc' or 'inf' is
    // refused before getDoubleValue reads it.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
        return false;
    value = trimmed.getDoubleValue();
    // Any infinite or NaN result from the parse is refused, so no option ever holds a non-finite
    // value.
    return std::isfinite (value);
}

bool parseWholeNumber (const juce::String& text, int& value)
{
    double number = 0;
    // The 1e9 bound keeps the cast to int in range; 3.0 passes as 3, while 3.5 is refused.
    if (! parseNumber (text, number) || number != std::floor (number) || std::abs (number) > 1.0e9)
        return false;
    value = (int) number;
    return true;
}

bool parseParameterOption (const juce::String& flag, const juce::String& text, RenderOptions& options, juce::String& error)
{
    for (const auto& option : parameterOptions)
    {
        if (flag != option.flag)
            continue;

        double value = 0;
        // The range is closed at both ends, so --gain 12 is accepted and --gain 12.01 is not.
        if (! parseNumber (text, value) || value < option.minimum || value > option.maximum
            || (option.wholeNumber && value != std::floor (value)))
        {
            error = flag + " needs a number from " + juce::String (option.minimum) + " to " + juce::String (option.maximum)
                  + (option.wholeNumber ? " (whole)" : "") + ", got '" + text + "'";
            return false;
        }
        // Stored as text with six decimals, keyed by parameter ID; giving the same flag twice
        // keeps the last value.
        options.parameterValues.set (option.parameterId, juce::String (value, 6));
        return true;
    }
    error = "unknown option " + flag;
    return false;
}

bool parseOption (const juce::String& flag, const juce::String& value, RenderOptions& options, juce::String& error)
{
    if (flag == "--instrument")
    {
        int index = 0;
        if (! parseWholeNumber (value, index) || index < 0)
            return fail (error, "--instrument needs an index of 0 or more, got '" + value + "'");
        options.instrumentIndex = index;
        return true;
    }
    if (flag == "--instrument-name")
    {
        options.instrumentName = value;
        return true;
    }
    if (flag == "--rate")
    {
        int rate = 0;
        if (! parseWholeNumber (value, rate) || rate < 8000 || rate > 384000)
            return fail (error, "--rate needs a sample rate from 8000 to 384000, got '" + value + "'");
        options.sampleRate = rate;
        return true;
    }
    if (flag == "--block")
    {
        int block = 0;
        if (! parseWholeNumber (value, block) || block < 1 || block > 65536)
            return fail (error, "--block needs a block size from 1 to 65536, got '" + value + "'");
        options.blockSize = block;
        return true;
    }
    if (flag == "--bits")
    {
        // Compared as exact strings, so '16.0' or ' 24' is refused; 32f is stored as 32, which the
        // header reads as 32-bit float.
        if (value == "16" || value == "24")
            options.bitsPerSample = value.getIntValue();
        else if (value == "32f")
            options.bitsPerSample = 32;
        else
            return fail (error, "--bits takes 16, 24 or 32f, got '" + value + "'");
        return true;
    }
    if (flag == "--polyphony")
    {
        int voices = 0;
        if (! parseWholeNumber (value, voices) || voices < 1 || voices > 1024)
            return fail (error, "--polyphony needs a voice count from 1 to 1024, got '" + value + "'");
        options.polyphony = voices;
        return true;
    }
    if (flag == "--interpolation")
    {
        for (const auto& choice : interpolationNames)
            if (value == choice.name)
            {
                options.interpolation = choice.interpolation;
                return true;
            }
        return fail (error, "--interpolation takes linear, cubic or sinc, got '" + value + "'");
    }
    if (flag == "--tail")
    {
        double seconds = 0;
        // A tail of 0 is accepted; leaving the option out keeps tailSeconds empty, which is not
        // the same as 0.
        if (! parseNumber (value, seconds) || seconds < 0 || seconds > 600)
            return fail (error, "--tail needs seconds from 0 to 600, got '" + value + "'");
        options.tailSeconds = seconds;
        return true;
    }
    // Any flag not matched above, including an unknown or misspelt one, goes to the parameter
    // table, which reports it as unknown.
    return parseParameterOption (flag, value, options, error);
}

juce::File fileFromArgument (const juce::String& argument)
{
    // Relative paths resolve against the working directory; getChildFile keeps an absolute path as
    // it is.
    return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
}
} // namespace

bool playsParts (const RenderOptions& options)
{
    // True unless one of the three instrument-selecting options was given.
    return ! (options.oneInstrument || options.instrumentIndex.has_value() || options.instrumentName.has_value());
}

juce::String renderUsage()
{
    return "usage: velmora-render --list [--verbose] BANK\n"
           "       velmora-render BANK IN.mid OUT.wav\n"
           "              [--one-instrument | --instrument N | --instrument-name NAME]\n"
           "              [--rate 48000] [--block 512] [--bits 16|24|32f] [--gain DB]\n"
           "              [--attack X] [--release X] [--reverb-mix X] [--reverb-size X]\n"
           "              [--transpose N] [--tail SECONDS] [--polyphony 64]\n"
           "              [--interpolation linear|cubic|sinc]";
}

bool parseRenderOptions (const juce::StringArray& args, RenderOptions& options, juce::String& error)
{
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (arg == "--list")
        {
            options.listOnly = true;
            continue;
        }
        if (arg == "--verbose")
        {
            options.verbose = true;
            continue;
        }
        if (arg == "--one-instrument")
        {
            options.oneInstrument = true;
            continue;
        }
        // Such a flag takes the next argument as its value even if that argument also starts with
        // --; a flag with nothing after it is an error.
        if (arg.startsWith ("--"))
        {
            if (i + 1 >= args.size())
                return fail (error, arg + " needs a value");
            if (! parseOption (arg, args[++i], options, error))
                return false;
            continue;
        }
        positional.add (arg);
    }

    // Each flag is valid alone, so this conflict can only be found after the whole line is read,
    // whatever order the two came in.
    if (options.instrumentIndex.has_value() && options.instrumentName.has_value())
        return fail (error, "give either --instrument or --instrument-name, not both");

    // --verbose without --list is refused rather than ignored.
    if (options.verbose && ! options.listOnly)
        return fail (error, "--verbose goes with --list");

    // --list takes only the bank; a render takes the bank, the MIDI file and the output, in that
    // order.
    const int expected = options.listOnly ? 1 : 3;
    if (positional.size() != expected)
        return fail (error, options.listOnly ? "--list takes exactly one bank" : "expected BANK IN.mid OUT.wav");

    options.bank = fileFromArgument (positional[0]);
    if (! options.listOnly)
    {
        options.midiFile = fileFromArgument (positional[1]);
        options.output = fileFromArgument (positional[2]);
    }
    return true;
}
} // namespace quenvar::render
