// Streams generated bank archives of two sizes (64 MB and a few hundred MB)
// from a loopback server through the download worker, sampling the
// process's resident memory while it runs, and prints the peak growth beside
// a plain file copy of the same archive. The worker's growth should not
// depend on the archive's size.
#include "download/DescargaBancos.h"
#include "support/LoopbackHttpServer.h"
#include "support/TemporaryHome.h"

#include <juce_cryptography/juce_cryptography.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace
{
using Clock = std::chrono::steady_clock;
// Archive entries are 4 MiB each, so an archive of N megabytes holds N / 4 entries.
constexpr int entryMegabytes = 4;

// Resident memory of this process in KiB, from /proc/self/status.
juce::int64 residentKiB()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    // A line such as "VmRSS:   123456 kB" leaves "123456 kB" after trimming, which
    // getLargeIntValue reads as 123456. Where the file is missing the string is empty and the
    // result is 0.
    const auto line = status.fromFirstOccurrenceOf ("VmRSS:", false, false).upToFirstOccurrenceOf ("\n", false, false);
    return line.trim().getLargeIntValue();
}

// Endless pseudo-random bytes, so the archive is generated without holding
// it in memory and does not compress.
class NoiseStream : public juce::InputStream
{
public:
    NoiseStream (juce::int64 length, juce::int64 seed) : total (length), random (seed) {}
    juce::int64 getTotalLength() override { return total; }
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return position; }
    // Refuses every seek, so the stream can only be read front to back.
    bool setPosition (juce::int64) override { return false; }

    int read (void* destination, int maxBytes) override
    {
        // Never more than what is left: the last read of an entry may be short, and every read
        // after that returns 0.
        const auto count = (int) juce::jmin ((juce::int64) maxBytes, total - position);
        random.fillBitsRandomly (destination, (size_t) count);
        position += count;
        return count;
    }

private:
    juce::int64 total, position = 0;
    juce::Random random;
};

bool writeArchive (const juce::File& target, int megabytes)
{
    juce::ZipFile::Builder builder;

    // 64 MB gives 16 entries and 320 gives 80; a size not divisible by 4 drops the remainder.
    for (int i = 0; i < megabytes / entryMegabytes; ++i)
        builder.addEntry (new NoiseStream ((juce::int64) entryMegabytes * 1048576, i + 1),
                          0,
                          "Norvane Orquesta/muestras/" + juce::String (i) + ".bin",
                          juce::Time::getCurrentTime());

    // FileOutputStream appends to an existing file, so the old archive is removed first.
    target.deleteFile();
    juce::FileOutputStream out (target);
    return out.openedOk() && builder.writeToStream (out, nullptr);
}

struct Measurement
{
    double seconds = 0.0;
    juce::int64 growthKiB = 0;
};

// Runs `isRunning` to completion on another thread's behalf, sampling memory.
Measurement sampleWhile (const std::function<void()>& begin, const std::function<bool()>& isRunning)
{
    // The baseline is taken before begin, so the growth includes everything the started work
    // allocates.
    const auto before = residentKiB();
    auto peak = before;
    const auto start = Clock::now();
    begin();

    while (isRunning())
    {
        peak = juce::jmax (peak, residentKiB());
        // Memory is sampled every 5 ms, so a peak shorter than that can be missed, and the timing
        // can run up to one sleep past the end of the work.
        juce::Thread::sleep (5);
    }

    return { std::chrono::duration<double> (Clock::now() - start).count(), peak - before };
}

class PlainCopy : public juce::Thread
{
public:
    PlainCopy (juce::File sourceFile, juce::File targetFile) : juce::Thread ("copy"), source (sourceFile), target (targetFile) {}

    void run() override
    {
        juce::FileInputStream in (source);
        target.deleteFile();
        // A 1 MiB write buffer and 64 KiB reads keep the copy's memory fixed whatever the file
        // size.
        juce::FileOutputStream out (target, 1048576);
        juce::HeapBlock<char> buffer (65536);

        while (! in.isExhausted())
            out.write (buffer, (size_t) in.read (buffer, 65536));
    }

private:
    juce::File source, target;
};

void printRow (const char* what, int megabytes, const Measurement& m)
{
    std::printf ("%-22s %6d MB  %7.2f s  %8.1f MB/s  peak growth %7.1f MB\n",
                 what,
                 megabytes,
                 m.seconds,
                 megabytes / juce::jmax (m.seconds, 1e-9),
                 (double) m.growthKiB / 1024.0);
}

bool measure (quenvar::test::LoopbackHttpServer& server, const juce::File& folder, int megabytes)
{
    const auto archive = folder.getChildFile ("orquesta-" + juce::String (megabytes) + ".zip");

    if (! writeArchive (archive, megabytes))
        return false;

    PlainCopy copy (archive, folder.getChildFile ("copia.bin"));
    // The copy runs on its own thread so this thread can sample memory while it works.
    const auto baseline = sampleWhile ([&] { copy.startThread(); }, [&] { return copy.isThreadRunning(); });
    folder.getChildFile ("copia.bin").deleteFile();

    // The catalogue lists one bank: its loopback URL, its folder name, and the SHA-256 and byte
    // size of the archive just written.
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("url", server.url ("/orquesta.zip"));
    entry->setProperty ("carpeta", "Norvane Orquesta");
    entry->setProperty ("sha256", juce::SHA256 (archive).toHexString());
    entry->setProperty ("bytes", archive.getSize());
    auto* root = new juce::DynamicObject();
    root->setProperty ("bancos", juce::Array<juce::var> { juce::var (entry) });

    server.serve ("/orquesta.zip", quenvar::test::LoopbackHttpServer::file (archive));
    // This path is the one main stores in NORVANE_CATALOGO.
    server.serve ("/bancos.json", quenvar::test::LoopbackHttpServer::text (juce::JSON::toString (juce::var (root))));

    quenvar::DescargaBancos worker;
    const auto download = sampleWhile ([&] { worker.start(); }, [&] { return worker.isThreadRunning(); });

    printRow ("plain file copy", megabytes, baseline);
    printRow ("download + install", megabytes, download);
    // The archive is deleted whether or not the install succeeded.
    archive.deleteFile();

    if (worker.getState() != quenvar::DownloadState::installed)
    {
        std::printf ("download ended in state %d, error %d (%s)\n",
                     (int) worker.getState(),
                     (int) worker.getError(),
                     worker.getDetail().toRawUTF8());
        return false;
    }

    return true;
}
} // namespace

int main (int argc, char** argv)
{
    // The larger size comes from the first argument and is at least 4, one entry; the default is
    // 320.
    const int largeMegabytes = argc > 1 ? juce::jmax (entryMegabytes, juce::String (argv[1]).getIntValue()) : 320;

    quenvar::test::TemporaryHome home;
    quenvar::test::LoopbackHttpServer server;
    // Sets NORVANE_CATALOGO to the loopback catalogue URL until main returns.
    quenvar::test::ScopedEnvironment catalogue ("NORVANE_CATALOGO", server.url ("/bancos.json").toRawUTF8());

    std::printf ("Resident memory growth while a bank archive streams from 127.0.0.1\n");
    std::printf ("(baseline: a plain 64 KiB-chunk copy of the same file in the same run)\n\n");

    bool ok = true;

    for (const int megabytes : { 64, largeMegabytes })
        ok = measure (server, home.home(), megabytes) && ok;

    return ok ? 0 : 1;
}
