// velmora-torture: the validator's torture check driven straight through the
// processor (no plug-in format between): the same check, with the state
// saved and restored on a thread of its own as well. Runs in a temporary
// home with generated banks. With --write-banks DIR it only writes the bank
// homes, for the validator's runs on the built bundles.

#include "TortureBanks.h"
#include "processor/QuenvarAudioProcessor.h"
#include "support/TemporaryHome.h"
#include "validator/TortureCheck.h"
#include "validator/WindowManagerAtoms.h"

#include <iostream>

using namespace quenvar;

namespace
{
constexpr int exitUsage = 2;

struct Arguments
{
    validate::TortureOptions torture;
    juce::File writeBanksTo;
};

bool parse (int argc, char* argv[], Arguments& arguments)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        const bool hasValue = i + 1 < argc;
        if (argument == "--torture-seconds" && hasValue)
            arguments.torture.seconds = juce::String (argv[++i]).getDoubleValue();
        else if (argument == "--torture-seed" && hasValue)
            arguments.torture.seed = juce::String (argv[++i]).getLargeIntValue();
        else if (argument == "--realtime")
            arguments.torture.requireRealtimeWatch = true;
        else if (argument == "--write-banks" && hasValue)
            arguments.writeBanksTo = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else
            return false;
    }
    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    Arguments arguments;
    if (! parse (argc, argv, arguments))
    {
        std::cerr << "usage: velmora-torture [--torture-seconds N] [--torture-seed S] [--realtime] | --write-banks DIR\n";
        return exitUsage;
    }

    if (arguments.writeBanksTo != juce::File())
    {
        const auto homes = test::writeTortureBankHomes (arguments.writeBanksTo);
        std::cout << homes << " bank homes in " << arguments.writeBanksTo.getFullPathName() << std::endl;
        return homes >= 2 ? 0 : 1;
    }

    const validate::WindowManagerAtoms atoms;
    const juce::ScopedJuceInitialiser_GUI framework;
    const test::TemporaryHome home;
    const auto banks = home.home().getChildFile ("torture-banks");
    if (test::writeTortureBankHomes (banks) < 2)
    {
        std::cerr << "velmora-torture: cannot write the banks into " << banks.getFullPathName() << std::endl;
        return exitUsage;
    }

    auto& torture = arguments.torture;
    torture.bankHomes = banks;
    torture.stateOnOwnThread = true;

    validate::ValidationReport report;
    validate::checkTorture ([] (juce::String&) -> std::unique_ptr<juce::AudioProcessor>
                            { return std::make_unique<QuenvarAudioProcessor>(); },
                            torture,
                            report);

    std::cout << report.getNumChecks() - report.getNumFailures() << " of " << report.getNumChecks() << " checks passed" << std::endl;
    return report.getNumFailures() == 0 ? 0 : 1;
}
