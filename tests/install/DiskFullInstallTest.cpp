#include "InstallRun.h"
#include "support/TmpfsMount.h"

#include <gtest/gtest.h>

namespace quenvar::test
{
namespace
{
const FileMap oldBank = { { "Cuerdas.sfz", "old" }, { ".instalado", "{}" } };

// The banks folder is a small tmpfs with room for the archive's content, so
// the check before unpacking passes; once the first entry is out the test
// fills the volume, as another program would, and the next entry's write
// fails with ENOSPC for real.
TEST (InstallBank, DiskFillingDuringTheUnpackEndsNoSpaceAndKeepsTheEarlierInstallation)
{
    InstallSandbox box;
    const auto paths = box.paths();
    TmpfsMount volume (box.banks(), 4 * 1048576);
    if (! volume.isMounted())
        GTEST_SKIP() << volume.refusal().toStdString();
    writeFiles (paths.bankFolder, oldBank);

    // Compressed, the archive is small; unpacked, each entry is large.
    const std::string samples (512 * 1024, 's');
    const auto archive = zipWithBuilder ({ { "uno.wav", samples }, { "dos.wav", samples }, { "tres.wav", samples } });

    const auto run = installArchive (box, archive, nullptr, bankName, [&] (double)
                                     {
                                         if (volume.fill() == 0)
                                             ADD_FAILURE() << "the volume was already full"; });

    EXPECT_EQ (run.result, InstallResult::noSpace);
    EXPECT_EQ (run.progress.size(), 1u) << "only the first entry fitted";
    EXPECT_EQ (readFiles (paths.bankFolder), oldBank);
    EXPECT_FALSE (paths.partFile.exists());
    EXPECT_FALSE (paths.stagingFolder.exists());
    EXPECT_FALSE (paths.previousFolder.exists());
}
} // namespace
} // namespace quenvar::test
