/*
 * Checks that a processor with no editor opens the bank its downloader installs, with no window
 * involved. The fixture gives each test a temporary home and a loopback server, and points the
 * catalogue variable at that server's catalogue address. offer then serves an archive and a
 * catalogue entry for it. Each test starts the downloader and pumps the message loop until the
 * worker has finished and its end has been delivered. It then reads the processor's current bank,
 * its installed flag and its downloaded-bank error.
 */
#include "processor/QuenvarAudioProcessor.h"
#include "support/BankErrorNames.h"
#include "support/DownloadableBank.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"
#include "support/TemporaryHome.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
// A processor with no window, and a catalogue server offering one archive.
struct DownloadWithoutWindow : ::testing::Test
{
    TemporaryHome home;
    LoopbackHttpServer server;
    ScopedEnvironment catalogue { "NORVANE_CATALOGO", server.url ("/bancos.json").toRawUTF8() };
    ScopedEnvironment noOverride { "VELMORA_SIN_DESCARGADOS", nullptr };

    void offer (const juce::MemoryBlock& archive)
    {
        server.serve ("/bank.zip", LoopbackHttpServer::data (archive));
        // The catalogue is served after the archive because its entry is built from the archive's
        // own address and its contents.
        server.serve ("/bancos.json", LoopbackHttpServer::text (catalogueFor (server.url ("/bank.zip"), archive)));
    }

    // Runs the message loop until the worker's run has ended and its end
    // has been delivered, as the message thread of a host would.
    static bool runUntilDownloadEnded (QuenvarAudioProcessor& processor)
    {
        // The wait is capped at 60 seconds of real time; a false return means the download never
        // finished.
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            // The end is judged before the loop runs, so the run that follows still delivers
            // whatever the worker posted as it finished before this returns true.
            const bool ended = ! processor.getDownloader().isBusy() && ! processor.getDownloader().isThreadRunning();
            runMessageLoop (0);
            if (ended)
                return true;
            juce::Thread::sleep (10);
        }
        return false;
    }
};

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
    int calls = 0;
};
} // namespace

TEST_F (DownloadWithoutWindow, AFinishedDownloadsBankIsOpenedByTheProcessor)
{
    offer (playableBankArchive());
    QuenvarAudioProcessor processor;
    ASSERT_EQ (processor.getCurrentBank(), nullptr);
    EXPECT_FALSE (processor.hasInstalledBank());
    ChangeCounter listener;
    processor.addChangeListener (&listener);

    processor.getDownloader().start();
    ASSERT_TRUE (runUntilDownloadEnded (processor));
    ASSERT_EQ (processor.getDownloader().getState(), DownloadState::installed) << processor.getDownloader().getDetail();

    const auto bank = processor.getCurrentBank();
    ASSERT_NE (bank, nullptr);
    EXPECT_EQ (bank->presets.size(), 2u);
    // The saved sf2Path property is set to the downloader's install folder, so a restored session
    // finds the same bank.
    EXPECT_EQ (processor.getParameterState().state.getProperty ("sf2Path").toString(),
               processor.getDownloader().getInstalledFolder().getFullPathName());
    EXPECT_TRUE (processor.hasInstalledBank());
    EXPECT_EQ (processor.getDownloadedBankError(), BankError::none);
    EXPECT_GE (listener.calls, 1);
    processor.removeChangeListener (&listener);
}

// An archive with only a text file in it still installs, but no bank opens: hasInstalledBank is
// true while the error is kept and the current bank stays null.
TEST_F (DownloadWithoutWindow, AnInstalledBankThatWillNotLoadIsKeptAsItsError)
{
    ZipItem readme;
    readme.name = "Norvane Orquesta/readme.txt";
    readme.data = "no instruments here";
    offer (zipWithBuilder ({ readme }));
    QuenvarAudioProcessor processor;

    processor.getDownloader().start();
    ASSERT_TRUE (runUntilDownloadEnded (processor));
    ASSERT_EQ (processor.getDownloader().getState(), DownloadState::installed) << processor.getDownloader().getDetail();

    EXPECT_EQ (processor.getCurrentBank(), nullptr);
    EXPECT_TRUE (processor.hasInstalledBank());
    EXPECT_NE (processor.getDownloadedBankError(), BankError::none);
}

// Nothing is offered here, so the server has no catalogue to give and the download fails before
// anything is installed; a failure is not a bank error.
TEST_F (DownloadWithoutWindow, AFailedDownloadOpensNothing)
{
    QuenvarAudioProcessor processor;

    processor.getDownloader().start();
    ASSERT_TRUE (runUntilDownloadEnded (processor));
    ASSERT_EQ (processor.getDownloader().getState(), DownloadState::failed);

    EXPECT_EQ (processor.getCurrentBank(), nullptr);
    EXPECT_FALSE (processor.hasInstalledBank());
    EXPECT_EQ (processor.getDownloadedBankError(), BankError::none);
}
