// Loads a SoundFont (FluidR3_GM.sf2 unless another file is named) with
// readSoundFont and prints its wall time and peak memory beside a plain read
// of the same file and beside FluidSynth loading it. Each measurement runs in
// a fresh child process, so the peak resident size belongs to that one load.
//
//     Sf2LoadBench [file.sf2] [--rounds N]
//
// Targets (printed, not enforced): load within 1.3x the plain read, peak
// memory within the file size + 16 MB.
#include "banks/sf2/SoundFontReader.h"
#include "processor/BankErrorText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The environment that posix_spawn hands on, so every child runs with the parent's environment.
extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

const char* const defaultBank = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
const char* const fluidsynthPath = "/usr/bin/fluidsynth";

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// --- what the child processes do -------------------------------------------

int childPlainRead (const char* path)
{
    // Only the file is timed: open, a size lookup by seeking to the end, and one fread into a
    // buffer of that size. It returns 1 when the file cannot be opened or fewer bytes arrive than
    // the size.
    const auto start = Clock::now();
    std::FILE* f = std::fopen (path, "rb");
    if (f == nullptr)
        return 1;
    std::fseek (f, 0, SEEK_END);
    const long size = std::ftell (f);
    std::fseek (f, 0, SEEK_SET);
    std::unique_ptr<char[]> buffer (new char[(size_t) size]);
    const size_t got = std::fread (buffer.get(), 1, (size_t) size, f);
    std::fclose (f);
    // Three fields, the same shape as the reader child's line, and the parent reads only the first
    // as the child's own time.
    std::printf ("%.6f %zu 0\n", secondsSince (start), got);
    return got == (size_t) size ? 0 : 1;
}

int childReader (const char* path)
{
    // The clock covers readSoundFont alone; counting regions and printing come after it is
    // stopped.
    const auto start = Clock::now();
    quenvar::SF2File bank;
    auto error = quenvar::BankError::none;
    const bool ok = quenvar::readSoundFont (bank, juce::File (path), error);
    const double seconds = secondsSince (start);

    // Regions are summed over every preset's list, so a bank of 3 presets holding 4, 0 and 2
    // regions prints 6.
    size_t regions = 0;
    for (const auto& list : bank.presetRegions)
        regions += list.size();
    std::printf ("%.6f %zu %zu\n", seconds, bank.presets.size(), regions);
    // Only stdout goes to the pipe, so this message reaches the parent's terminal and not the
    // parsed output.
    if (! ok)
        std::fprintf (stderr, "readSoundFont failed: %s\n", quenvar::bankErrorText (error).toRawUTF8());
    return ok ? 0 : 1;
}

// --- the parent --------------------------------------------------------------

struct Run
{
    bool ok = false;
    // Stays at -1 when the child's output does not begin with a number, which printRow shows as
    // "-".
    double work = -1.0; // seconds the child measured itself; -1 when it does not
    double process = 0.0; // seconds from spawn to exit
    double peakMB = 0.0; // the child's peak resident size
    std::string output;
};

Run runChild (std::vector<std::string> args)
{
    // If the pipe or the spawn fails, the result stays failed, with 0 seconds and 0 MB.
    Run run;
    int pipeFds[2];
    if (pipe (pipeFds) != 0)
        return run;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // In the child, stdout becomes the pipe's write end, the read end is closed and stdin reads
    // /dev/null.
    posix_spawn_file_actions_adddup2 (&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose (&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    // Timed from before the spawn, so the process figure includes starting the program.
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    // The parent must drop its write end, or the read loop below never sees end of file.
    close (pipeFds[1]);

    if (spawned == 0)
    {
        char buffer[256];
        ssize_t n;
        // The output is drained before waiting, so a child that writes a lot never blocks on a
        // full pipe.
        while ((n = read (pipeFds[0], buffer, sizeof (buffer))) > 0)
            run.output.append (buffer, (size_t) n);

        int status = 0;
        rusage usage {};
        wait4 (pid, &status, 0, &usage);
        run.process = secondsSince (start);
        // wait4 reports this one child's usage; on Linux ru_maxrss is in kilobytes, so 204800
        // becomes 200 MB.
        run.peakMB = (double) usage.ru_maxrss / 1024.0;
        // A child killed by a signal, or one that exits with a nonzero status, counts as failed.
        run.ok = WIFEXITED (status) && WEXITSTATUS (status) == 0;
        std::sscanf (run.output.c_str(), "%lf", &run.work);
    }
    close (pipeFds[0]);
    return run;
}

// Medians over the rounds, figure by figure.
Run median (std::vector<Run> runs)
{
    // Sorts one field over all rounds and takes index size / 2: the third of 5, or the upper
    // middle of 4. Each field is picked on its own, so the figures may come from different rounds.
    auto pick = [&] (double Run::*field)
    {
        std::vector<double> values;
        for (const auto& r : runs)
            values.push_back (r.*field);
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    };
    // The output comes from the first round; ok holds only if every round succeeded. front
    // requires at least one run, which rounds ≥ 1 ensures.
    Run m = runs.front();
    m.work = pick (&Run::work);
    m.process = pick (&Run::process);
    m.peakMB = pick (&Run::peakMB);
    for (const auto& r : runs)
        m.ok = m.ok && r.ok;
    return m;
}

// The smallest MIDI file: one track holding only its end.
juce::File writeEmptyMidiFile()
{
    static const unsigned char bytes[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xff, 0x2f, 0 };
    auto file = juce::File::createTempFile (".mid");
    file.replaceWithData (bytes, sizeof (bytes));
    return file;
}

void printRow (const char* name, const Run& r, double idleMB)
{
    // Without a measured time, the load column shows a dash.
    char work[32] = "      -";
    if (r.work >= 0.0)
        std::snprintf (work, sizeof (work), "%7.3f", r.work);
    std::printf ("  %-16s %s  %9.3f  %8.1f  %11.1f%s\n", name, work, r.process, r.peakMB, r.peakMB - idleMB, r.ok ? "" : "  (failed)");
}

int runBenchmark (const std::string& self, const std::string& bankPath, int rounds)
{
    const juce::File bankFile (bankPath);
    if (! bankFile.existsAsFile())
    {
        std::fprintf (stderr, "No such file: %s\n", bankPath.c_str());
        return 1;
    }
    const double fileMB = (double) bankFile.getSize() / (1024.0 * 1024.0);

    // Warm the page cache so every contender reads from memory.
    runChild ({ self, "--child-plain", bankPath });

    const bool haveFluidsynth = juce::File (fluidsynthPath).existsAsFile();
    const auto midi = writeEmptyMidiFile();

    std::vector<Run> idle, plain, reader, peer;
    // Each round runs the contenders in the same order, so cache state and drift affect them
    // alike.
    for (int round = 0; round < rounds; ++round)
    {
        idle.push_back (runChild ({ self, "--child-idle" }));
        plain.push_back (runChild ({ self, "--child-plain", bankPath }));
        reader.push_back (runChild ({ self, "--child-read", bankPath }));
        if (haveFluidsynth)
            peer.push_back (runChild ({ fluidsynthPath, "-n", "-i", "-q", "-F", "/dev/null", bankPath, midi.getFullPathName().toStdString() }));
    }
    midi.deleteFile();

    const auto idleRun = median (idle);
    const auto plainRun = median (plain);
    const auto readerRun = median (reader);

    size_t presets = 0, regions = 0;
    // The counts come from the first round only; %*f skips its time field.
    std::sscanf (reader.front().output.c_str(), "%*f %zu %zu", &presets, &regions);

    std::printf ("SoundFont load: %s (%.1f MB), median of %d rounds, each in a fresh process\n",
                 bankPath.c_str(),
                 fileMB,
                 rounds);
    std::printf ("  %-16s %7s  %9s  %8s  %11s\n", "", "load s", "process s", "peak MB", "above idle");
    printRow ("idle process", idleRun, idleRun.peakMB);
    printRow ("plain read", plainRun, idleRun.peakMB);
    printRow ("readSoundFont", readerRun, idleRun.peakMB);
    if (haveFluidsynth)
        printRow ("fluidsynth", median (peer), idleRun.peakMB);
    else
        std::printf ("  fluidsynth       not installed (%s)\n", fluidsynthPath);

    std::printf ("  %zu presets, %zu regions\n", presets, regions);

    // This compares the times the children measured themselves, not spawn-to-exit times. The floor
    // avoids dividing by zero, and 0.125 s against 0.100 s gives 1.25x, which meets the target.
    const double ratio = readerRun.work / std::max (plainRun.work, 1e-9);
    std::printf ("load time: %.2fx the plain read (target 1.3x or less: %s)\n", ratio, ratio <= 1.3 ? "met" : "NOT met");
    // The absolute peak is compared, not the peak above idle: a 141 MB file allows up to 157 MB.
    const double memoryLimit = fileMB + 16.0;
    std::printf ("peak memory: %.1f MB (%.1f MB above an idle process) against file + 16 MB = %.1f MB (target: %s)\n",
                 readerRun.peakMB,
                 readerRun.peakMB - idleRun.peakMB,
                 memoryLimit,
                 readerRun.peakMB <= memoryLimit ? "met" : "NOT met");
    // Only the reader and the plain read decide the exit status; fluidsynth and the idle child do
    // not.
    return readerRun.ok && plainRun.ok ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    // Child modes are checked first. A child mode given without a path falls through to the
    // ordinary argument parsing.
    const std::string mode = argc > 1 ? argv[1] : "";

    if (mode == "--child-idle")
    {
        std::printf ("0 0 0\n");
        return 0;
    }
    if (mode == "--child-plain" && argc > 2)
        return childPlainRead (argv[2]);
    if (mode == "--child-read" && argc > 2)
        return childReader (argv[2]);

    std::string bankPath = defaultBank;
    int rounds = 5;
    for (int i = 1; i < argc; ++i)
    {
        // A non-numeric or zero count becomes 1 round. Any other argument is taken as the bank,
        // and the last one wins.
        if (std::strcmp (argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max (1, std::atoi (argv[++i]));
        else
            bankPath = argv[i];
    }

    // The children are spawned from this same executable.
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    return runBenchmark (self, bankPath, rounds);
}
