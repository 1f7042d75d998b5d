/*
 * Checks what the editor shows about banks and downloads, driving a real processor with banks
 * built in memory. Each test writes a small SoundFont (zipped when it is served) to the temporary
 * home or to a loopback HTTP server, points the downloader at the served catalogue through an
 * environment variable, opens the editor and reads its controls through EditorInspector. Downloads
 * run on the processor's downloader thread, and pollUntil runs the message loop and calls the
 * window's timerCallback by hand until the worker has stopped in the expected state.
 */
#include "EditorInspector.h"
#include "language/Language.h"
#include "support/BankErrorNames.h"
#include "support/DownloadableBank.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"
#include "support/Sf2Writer.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
// The two status colours the tests expect: warningColour for problems and notices, dimColour for
// the description of a loaded bank.
const juce::Colour warningColour (0xFFEB6E5A);
const juce::Colour dimColour (0xFF96969B);

// Builds one 400-frame sample and one instrument, then adds one preset per name in bank 0, with
// the program equal to the name's index. An empty name is written as given, and the editor then
// shows it as "Preset n".
juce::MemoryBlock smallSoundFont (const std::vector<juce::String>& presetNames)
{
    Sf2Writer sf2;
    const int sample = sf2.addSample (std::vector<int16_t> (400, 1000), 44100, 60, 100, 300);
    const int inst = sf2.addInstrument ("Inst", { { Sf2Writer::sample (sample) } });
    for (size_t i = 0; i < presetNames.size(); ++i)
        sf2.addPreset (presetNames[i], 0, (int) i, { { Sf2Writer::instrument (inst) } });
    return sf2.toMemory();
}

juce::MemoryBlock zipOf (const juce::String& name, const juce::MemoryBlock& content)
{
    juce::ZipFile::Builder builder;
    // The entry is given a fresh stream over the content, compression level 6 and the current
    // time. The archive only has to unpack, not match fixed bytes.
    builder.addEntry (new juce::MemoryInputStream (content, true), 6, name, juce::Time::getCurrentTime());
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

struct EditorWithBanks : ::testing::Test
{
    TemporaryHome home;
    // Read during member initialisation, before the constructor body runs, and stored back in the
    // destructor so one test's language does not leak into the next.
    bool savedFlag = englishUi.load();
    std::unique_ptr<QuenvarAudioProcessor> processor;
    std::unique_ptr<QuenvarAudioProcessorEditor> editor;

    EditorWithBanks()
    {
        // Written before the processor exists so that every text the tests compare is in English.
        writeLanguageSetting ("en");
        processor = std::make_unique<QuenvarAudioProcessor>();
    }

    ~EditorWithBanks() override
    {
        // The editor was built on *processor, so it is destroyed first.
        editor.reset();
        processor.reset();
        englishUi.store (savedFlag);
    }

    void open() { editor = std::make_unique<QuenvarAudioProcessorEditor> (*processor); }
    EditorInspector inspect() { return { *editor }; }

    // Runs the message loop and ticks the window's poll until the worker's
    // run has ended in `state` and its end has been delivered.
    bool pollUntil (DownloadState state, int timeoutMs = 60000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            // Sampled before the loop and the timer run, so that when it is true one more tick
            // still runs after the worker has ended and the window has seen the end before the
            // method returns.
            const bool reached = processor->getDownloader().getState() == state && ! processor->getDownloader().isThreadRunning();
            runMessageLoop (0);
            editor->timerCallback();
            if (reached)
                return true;
            // With a 20 ms pause a 60 s timeout allows about 3000 polls.
            juce::Thread::sleep (20);
        }
        return false;
    }
};
} // namespace

TEST_F (EditorWithBanks, StatusAndInstrumentBoxDescribeTheLoadedBank)
{
    const auto file = home.home().getChildFile ("Strings.sf2");
    // The same bytes are generated twice, once for the pointer and once for the size.
    file.replaceWithData (smallSoundFont ({ "Violins" }).getData(), smallSoundFont ({ "Violins" }).getSize());
    auto error = BankError::none;
    ASSERT_TRUE (processor->loadBank (file, error)) << error;
    open();

    auto ui = inspect();
    // The status text is the file name, a bullet between two double spaces, and the preset count.
    EXPECT_EQ (ui.status().getText(), juce::String::fromUTF8 ("Strings.sf2  \xe2\x80\xa2  1 instruments"));
    EXPECT_EQ (ui.status().findColour (juce::Label::textColourId), dimColour);
    EXPECT_TRUE (ui.instrumentBox().isEnabled());
    ASSERT_EQ (ui.instrumentBox().getNumItems(), 1);
    // Items read "bank:program name" with three-digit fields, and item ids start at 1.
    EXPECT_EQ (ui.instrumentBox().getItemText (0), "000:000 Violins");
    EXPECT_EQ (ui.instrumentBox().getSelectedId(), 1);
}

TEST_F (EditorWithBanks, AProjectWhoseBankIsNowhereNamesItOnTheStatusLine)
{
    const auto file = home.home().getChildFile ("Project/Strings.sf2");
    file.getParentDirectory().createDirectory();
    const auto bytes = smallSoundFont ({ "Violins" });
    file.replaceWithData (bytes.getData(), bytes.getSize());
    auto error = BankError::none;
    ASSERT_TRUE (processor->loadBank (file, error)) << error;
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    // The saved state still names the file after it is deleted, so the next processor restores a
    // bank it cannot find.
    file.deleteFile();

    // A fresh processor restoring the saved state stands in for reopening the project.
    processor = std::make_unique<QuenvarAudioProcessor>();
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    open();
    auto ui = inspect();
    EXPECT_EQ (ui.status().getText(), "The project's bank cannot be found: Strings.sf2");
    EXPECT_EQ (ui.status().findColour (juce::Label::textColourId), warningColour);

    // Any bank loaded afterwards ends the warning.
    const auto other = home.home().getChildFile ("Other.sf2");
    other.replaceWithData (bytes.getData(), bytes.getSize());
    ASSERT_TRUE (processor->loadBank (other, error)) << error;
    // Called directly rather than waiting for the processor's change broadcast to arrive through
    // the message loop.
    editor->changeListenerCallback (processor.get());
    EXPECT_EQ (ui.status().getText(), juce::String::fromUTF8 ("Other.sf2  \xe2\x80\xa2  1 instruments"));
}

TEST_F (EditorWithBanks, ChoosingAnInstrumentSelectsItInTheProcessor)
{
    const auto file = home.home().getChildFile ("Three.sf2");
    const auto bytes = smallSoundFont ({ "One", "", "Three" });
    file.replaceWithData (bytes.getData(), bytes.getSize());
    auto error = BankError::none;
    ASSERT_TRUE (processor->loadBank (file, error)) << error;
    open();

    auto ui = inspect();
    ASSERT_EQ (ui.instrumentBox().getNumItems(), 3);
    // The second preset was written with an empty name, so the box names it by its program number.
    EXPECT_EQ (ui.instrumentBox().getItemText (1), "000:001 Preset 1") << "an unnamed program is numbered from zero";
    EXPECT_EQ (ui.instrumentBox().getItemId (1), 2);

    ui.instrumentBox().setSelectedId (3, juce::sendNotificationSync);
    // Id 3 is the third item, which is preset index 2 (id minus one).
    EXPECT_EQ (processor->getSelectedPreset(), 2);

    // The processor's change message refills the box without selecting again.
    editor->changeListenerCallback (processor.get());
    EXPECT_EQ (ui.instrumentBox().getSelectedId(), 3);
    EXPECT_EQ (processor->getSelectedPreset(), 2);
}

TEST_F (EditorWithBanks, AFinishedDownloadIsLoadedAndTheButtonOffersToDownloadAgain)
{
    LoopbackHttpServer server;
    ASSERT_TRUE (server.isListening());
    const auto archive = playableBankArchive();
    server.serve ("/bank.zip", LoopbackHttpServer::data (archive));
    server.serve ("/bancos.json", LoopbackHttpServer::text (catalogueFor (server.url ("/bank.zip"), archive)));
    // The downloader reads its catalogue address from this variable for the life of the scope.
    ScopedEnvironment catalogue ("NORVANE_CATALOGO", server.url ("/bancos.json").toRawUTF8());

    open();
    auto ui = inspect();
    EXPECT_EQ (ui.downloadButton().getButtonText(), "Download sounds");

    // onClick is called directly, so the download starts without any mouse event.
    ui.downloadButton().onClick();
    EXPECT_EQ (ui.downloadButton().getButtonText(), "Cancel download");
    EXPECT_TRUE (ui.progressBar().isVisible());

    ASSERT_TRUE (pollUntil (DownloadState::installed)) << processor->getDownloader().getDetail();
    EXPECT_EQ (ui.status().getText(), juce::String::fromUTF8 ("Norvane Orquesta  \xe2\x80\xa2  2 instruments"));
    EXPECT_EQ (ui.instrumentBox().getItemText (0), "000:000 Cuerdas");
    EXPECT_EQ (ui.instrumentBox().getItemText (1), "000:001 Tutti");
    EXPECT_EQ (ui.downloadButton().getButtonText(), "Download sounds again");
    EXPECT_FALSE (ui.progressBar().isVisible());

    // A window opened after the download ended does not load the bank again.
    const auto loadedBank = processor->getCurrentBank();
    editor.reset();
    open();
    EXPECT_EQ (processor->getCurrentBank(), loadedBank);
}

TEST_F (EditorWithBanks, AFailedDownloadStaysOnTheStatusLine)
{
    LoopbackHttpServer server;
    // Nothing is served at this path, so the run ends in the failed state.
    ScopedEnvironment catalogue ("NORVANE_CATALOGO", server.url ("/missing.json").toRawUTF8());

    open();
    auto ui = inspect();
    ui.downloadButton().onClick();
    ASSERT_TRUE (pollUntil (DownloadState::failed));

    EXPECT_TRUE (ui.status().getText().startsWith ("Can't connect to ")) << ui.status().getText();
    EXPECT_EQ (ui.status().findColour (juce::Label::textColourId), warningColour);
    EXPECT_EQ (ui.downloadButton().getButtonText(), "Download sounds");

    // The notice survives later refreshes until something clears it.
    editor->refreshStatus();
    EXPECT_TRUE (ui.status().getText().startsWith ("Can't connect to "));
}

TEST_F (EditorWithBanks, OpeningDuringADownloadShowsItAndTheButtonCancelsIt)
{
    LoopbackHttpServer server;
    // 4 MiB of seeded random data barely compresses, so the archive stays near that size. At 16
    // KiB every 20 ms it takes at least 256 × 20 ms ≈ 5 s, and the window opens while the transfer
    // is still going.
    juce::MemoryBlock big (4 * 1024 * 1024);
    juce::Random (7).fillBitsRandomly (big.getData(), big.getSize());
    const auto archive = zipOf ("Norvane Orquesta/big.bin", big);
    auto slow = LoopbackHttpServer::data (archive);
    slow.dripBytes = 16 * 1024;
    slow.dripPauseMs = 20;
    server.serve ("/bank.zip", slow);
    server.serve ("/bancos.json", LoopbackHttpServer::text (catalogueFor (server.url ("/bank.zip"), archive)));
    ScopedEnvironment catalogue ("NORVANE_CATALOGO", server.url ("/bancos.json").toRawUTF8());

    // Started with no window open, so the editor has to find a download already running when it is
    // constructed.
    processor->getDownloader().start();
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (processor->getDownloader().getState() != DownloadState::downloading && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (10);
    ASSERT_EQ (processor->getDownloader().getState(), DownloadState::downloading);

    open();
    auto ui = inspect();
    EXPECT_EQ (ui.downloadButton().getButtonText(), "Cancel download");
    EXPECT_TRUE (ui.progressBar().isVisible());
    EXPECT_TRUE (ui.status().getText().startsWith ("Downloading sounds: ")) << ui.status().getText();

    ui.downloadButton().onClick();
    ASSERT_TRUE (pollUntil (DownloadState::cancelled));
    EXPECT_EQ (ui.status().getText(), "Download cancelled.") << "a cancellation is confirmed once";
    EXPECT_EQ (ui.downloadButton().getButtonText(), "Download sounds");
    EXPECT_FALSE (ui.progressBar().isVisible());

    // The next refresh of the line shows the bank again.
    editor->changeListenerCallback (processor.get());
    EXPECT_EQ (ui.status().getText(), "No sounds: press \"Download sounds\" (or load your own .sf2 or .sfz)");
}
