/*
 * Mounts a size-limited tmpfs on a folder and fills it with one file until writes stop, so tests
 * can meet a full disk. On Windows the object never mounts and only carries a refusal message;
 * elsewhere a refused mount records the strerror text of errno as the refusal.
 */
#include "TmpfsMount.h"

#if JUCE_WINDOWS
namespace quenvar::test
{
// Windows has no tmpfs: the disk-full tests skip there.
TmpfsMount::TmpfsMount (const juce::File& folder, juce::int64) :
    mountPoint (folder),
    refusalText ("Windows has no tmpfs to fill")
{
}

TmpfsMount::~TmpfsMount() = default;

juce::int64 TmpfsMount::fill() const
{
    // Nothing is written, since nothing is mounted.
    return 0;
}
} // namespace quenvar::test
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <vector>

namespace quenvar::test
{
TmpfsMount::TmpfsMount (const juce::File& folder, juce::int64 sizeBytes) :
    mountPoint (folder)
{
    mountPoint.createDirectory();
    // The size option is in bytes: a size of 1048576 gives "size=1048576".
    const auto options = "size=" + juce::String (sizeBytes);

    if (::mount ("tmpfs", mountPoint.getFullPathName().toRawUTF8(), "tmpfs", 0, options.toRawUTF8()) == 0)
        mounted = true;
    else
        refusalText = "mounting a tmpfs on " + mountPoint.getFullPathName() + " was refused: "
                      + juce::String (std::strerror (errno)) + " (needs root or CAP_SYS_ADMIN)";
}

TmpfsMount::~TmpfsMount()
{
    if (! mounted)
        return;

    const auto path = mountPoint.getFullPathName().toRawUTF8();
    // If a plain unmount fails, for instance while a file is still open on it, a lazy detach
    // removes the mount now and frees it once released.
    if (::umount2 (path, 0) != 0)
        ::umount2 (path, MNT_DETACH);
}

juce::int64 TmpfsMount::fill() const
{
    const auto filler = mountPoint.getChildFile ("relleno.bin").getFullPathName();
    // Append mode makes a second fill add to the same file; if the file cannot be opened the
    // result is 0.
    const int fd = ::open (filler.toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return 0;

    // Pieces down to one byte, so that not even a partial page stays free.
    std::vector<char> piece (65536, 'r');
    juce::int64 written = 0;

    // Each failed or empty write halves the piece: 65536, 32768, ... down to 1, then 0 ends the
    // loop, so the last free bytes are taken one at a time.
    for (size_t size = piece.size(); size > 0;)
    {
        const auto result = ::write (fd, piece.data(), size);
        if (result > 0)
            written += result;
        else
            size /= 2;
    }

    ::close (fd);
    return written;
}
} // namespace quenvar::test
#endif
