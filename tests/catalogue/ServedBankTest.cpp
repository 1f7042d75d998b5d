#include "CatalogueToolRun.h"

#include "download/BanksFolder.h"
#include "download/DescargaBancos.h"
#include "download/InstalledBanks.h"
#include "processor/QuenvarAudioProcessor.h"
#include "support/LoopbackHttpServer.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace quenvar;
using namespace quenvar::test;

namespace
{
bool waitUntilEnded (const DescargaBancos& worker, int timeoutMs = 60000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (worker.isThreadRunning())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}
} // namespace

// What a studio does to offer its own bank: pack it with the tool, put the
// output folder on a web server, point the instrument at the catalogue.
TEST (ServedBank, TheDownloadWorkerInstallsWhatTheToolPacked)
{
    TemporaryHome home;
    const ScopedEnvironment useDownloads ("VELMORA_SIN_DESCARGADOS", nullptr);
    LoopbackHttpServer server;
    ASSERT_TRUE (server.isListening());

    const auto work = home.home().getChildFile ("work");
    const auto bankFiles = writeChoirBank (work.getChildFile ("Coro Escolar"));

    const auto result = runCatalogueTool ({ "Coro Escolar", "publicar", server.url ("/sonidos"), "--id", "coro", "--version", "3" }, work);
    ASSERT_EQ (result.exitCode, 0) << result.errors;

    // The output folder served as it is, as a static web server would.
    const auto published = work.getChildFile ("publicar");
    for (const auto& file : published.findChildFiles (juce::File::findFiles, false))
        server.serve ("/sonidos/" + file.getFileName(), LoopbackHttpServer::file (file));

    const ScopedEnvironment catalogue ("NORVANE_CATALOGO", server.url ("/sonidos/bancos.json").toRawUTF8());
    DescargaBancos worker;
    worker.start();
    ASSERT_TRUE (waitUntilEnded (worker));

    ASSERT_EQ (worker.getState(), DownloadState::installed) << "error " << (int) worker.getError() << ": " << worker.getDetail();
    EXPECT_EQ (server.requestsFor ("/sonidos/coro-3.zip"), 1);

    const auto installed = getBanksFolder().getChildFile ("Coro Escolar");
    EXPECT_EQ (worker.getInstalledFolder(), installed);

    auto installedFiles = filesBelow (installed);
    ASSERT_EQ (installedFiles.count (".instalado"), 1u);
    const auto marker = juce::JSON::parse (juce::String (installedFiles[".instalado"]));
    EXPECT_EQ (marker["id"], juce::var ("coro"));
    EXPECT_EQ (marker["version"], juce::var ("3"));
    installedFiles.erase (".instalado");
    EXPECT_EQ (installedFiles, bankFiles);

    // The next start finds it and opens it, with the instrument its mapa.json
    // names.
    EXPECT_EQ (findInstalledBankFolder(), installed);
    QuenvarAudioProcessor processor;
    const auto bank = processor.getCurrentBank();
    ASSERT_NE (bank, nullptr);
    EXPECT_EQ (bank->path, installed.getFullPathName());
    ASSERT_EQ (bank->presets.size(), 1u);
    EXPECT_EQ (bank->presets[0].name, "Voces/Soprano");
}
