/*
 * Runs a tool through /bin/sh with its standard error redirected to a fresh file beside the work
 * folder, then collects the output, exit code and error text and deletes that file.
 */
#include "ToolRun.h"

namespace quenvar::test
{
ToolRun runTool (const juce::String& executable, const juce::StringArray& args, const juce::File& workFolder)
{
    workFolder.createDirectory();
    const auto errFile = workFolder.getParentDirectory().getNonexistentChildFile ("stderr", ".txt");
    // The executable is quoted with double quotes and each argument with single quotes, so spaces
    // stay inside one argument.
    auto command = juce::String ("cd ") + workFolder.getFullPathName().quoted() + " && " + executable.quoted();
    for (const auto& arg : args)
        command << " " << arg.quoted ('\'');
    command << " 2>" << errFile.getFullPathName().quoted();

    juce::ChildProcess process;
    ToolRun result;
    // If the shell cannot start, the result keeps exit code -1 and empty text.
    if (! process.start (juce::StringArray { "/bin/sh", "-c", command }))
        return result;
    // Output is read to its end before waiting, so a tool that prints a lot is not left blocked on
    // a full pipe; the wait is then capped at 120 seconds.
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    result.exitCode = (int) process.getExitCode();
    result.errors = errFile.loadFileAsString();
    errFile.deleteFile();
    return result;
}
} // namespace quenvar::test
