// velmora-validate: loads a built VST3 or LV2 bundle of the instrument the
// way a host does and checks what a host relies on.

#include "ControllerCheck.h"
#include "EditorCheck.h"
#include "InstancesCheck.h"
#include "ParameterCheck.h"
#include "PluginUnderTest.h"
#include "RenderCheck.h"
#include "StateCheck.h"
#include "TortureCheck.h"
#include "ValidationReport.h"
#include "WindowManagerAtoms.h"

#include <iostream>

using namespace quenvar::validate;

namespace
{
// Exit status for a wrong command line or a bundle that cannot be found.
constexpr int exitUsage = 2;
// Every check run by default, in the order main runs them; torture is left out.
const juce::StringArray allChecks { "parameters", "render", "controllers", "state", "editor", "instances" };
// Run only when asked for (--only torture, or any --torture option).
const juce::String tortureCheck = "torture";

void printUsage()
{
    std::cout << "usage: velmora-validate [--expect-sound] [--only CHECK[,CHECK...]] [torture options] BUNDLE\n"
                 "  BUNDLE          a .vst3 or .lv2 bundle folder\n"
                 "  --expect-sound  a bank is available, so notes must be heard\n"
                 "  --only          run only these checks: "
              << allChecks.joinIntoString (", ") << ", " << tortureCheck << "\n"
              << "torture options (each also asks for the torture check):\n"
                 "  --torture-seconds N   how long the torture runs (default 3)\n"
                 "  --torture-seed S      replay a run with its printed seed\n"
                 "  --torture-banks DIR   folder of bank homes whose states swap banks in\n"
                 "  --realtime            fail unless libvelmora-realtime-watch is preloaded\n"
              << "Exit status: 0 when every check passed, 1 when one failed, 2 when the\n"
                 "plug-in could not be loaded or the command line is wrong.\n";
}

// Settings gathered from the command line; checks starts as every default check and --only
// replaces it.
struct Options
{
    juce::File bundle;
    bool expectSound = false;
    juce::StringArray checks = allChecks;
    TortureOptions torture;
    bool tortureAsked = false;
};

// The torture options; false when the argument is none of them.
bool parseTortureOption (const juce::StringArray& arguments, int& i, Options& options)
{
    const auto& argument = arguments[i];
    // A value option that is the last argument is not taken here, so parseOptions reports it as
    // unexpected.
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--torture-seconds" && hasValue)
        options.torture.seconds = arguments[++i].getDoubleValue();
    else if (argument == "--torture-seed" && hasValue)
        options.torture.seed = arguments[++i].getLargeIntValue();
    else if (argument == "--torture-banks" && hasValue)
        options.torture.bankHomes = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[++i]);
    else if (argument == "--realtime")
        options.torture.requireRealtimeWatch = true;
    else
        return false;
    // Any torture option, --realtime included, asks for the torture check.
    options.tortureAsked = true;
    return true;
}

bool parseOptions (const juce::StringArray& arguments, Options& options, juce::String& error)
{
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        if (argument == "--expect-sound")
            options.expectSound = true;
        else if (argument == "--only" && i + 1 < arguments.size())
            options.checks = juce::StringArray::fromTokens (arguments[++i], ",", {});
        else if (parseTortureOption (arguments, i, options))
            continue;
        else if (! argument.startsWith ("--") && options.bundle == juce::File())
            options.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argument);
        else
        {
            error = "unexpected argument: " + argument;
            return false;
        }
    }
    // Names are checked after the whole command line is read; when several are wrong, error holds
    // the last one.
    for (const auto& check : options.checks)
        if (! allChecks.contains (check) && check != tortureCheck)
            error = "no such check: " + check;
    // Added after the name check, so torture options work together with any --only list.
    if (options.tortureAsked)
        options.checks.addIfNotAlreadyThere (tortureCheck);
    // Checked last, so a missing bundle outranks an unknown check name in the message.
    if (options.bundle == juce::File())
        error = "no bundle given";
    return error.isEmpty();
}

void checkParametersOfNewInstance (PluginUnderTest& plugin, ValidationReport& report)
{
    juce::String error;
    // Same rate and block size as the torture instances.
    auto instance = plugin.createInstance (48000.0, 512, error);
    if (report.expect (instance != nullptr, "an instance for the parameters", error))
        checkParameters (*instance, plugin.isVst3(), report);
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    // Help wins over every other argument and exits with 0.
    if (arguments.contains ("--help"))
    {
        printUsage();
        return 0;
    }

    Options options;
    juce::String error;
    if (! parseOptions (arguments, options, error))
    {
        std::cerr << "velmora-validate: " << error << " (see --help)" << std::endl;
        return exitUsage;
    }

    // Constructed before the framework initialiser, so it is destroyed after it.
    const WindowManagerAtoms atoms;
    const juce::ScopedJuceInitialiser_GUI framework;
    PluginUnderTest plugin (options.bundle);
    // A bundle that loads nothing is a usage failure (2), not a failed check.
    if (! plugin.find (error))
    {
        std::cerr << "velmora-validate: " << error << std::endl;
        return exitUsage;
    }
    std::cout << "Validating " << plugin.getDescription().pluginFormatName << " \"" << plugin.getDescription().name
              << "\" from " << options.bundle.getFullPathName() << std::endl;

    ValidationReport report;
    if (options.checks.contains ("parameters"))
        checkParametersOfNewInstance (plugin, report);
    if (options.checks.contains ("render"))
        checkRendering (plugin, options.expectSound, report);
    if (options.checks.contains ("controllers"))
        checkControllers (plugin, options.expectSound, report);
    if (options.checks.contains ("state"))
        checkStateRoundTrip (plugin, report);
    if (options.checks.contains ("editor"))
        checkEditorWhileProcessing (plugin, options.expectSound, report);
    if (options.checks.contains ("instances"))
        checkTwoInstances (plugin, options.expectSound, report);
    // Set on every run, whether torture runs or not.
    options.torture.pluginIsLibrary = true;
    if (options.checks.contains (tortureCheck))
        checkTorture ([&plugin] (juce::String& failure) -> std::unique_ptr<juce::AudioProcessor>
                      { return plugin.createInstance (48000.0, 512, failure); },
                      options.torture,
                      report);

    std::cout << report.getNumChecks() - report.getNumFailures() << " of " << report.getNumChecks()
              << " checks passed" << std::endl;
    // 1 when any recorded check failed.
    return report.getNumFailures() == 0 ? 0 : 1;
}
