#pragma once

#include <cstdint>

namespace quenvar
{
// Where the download worker's current or last run is. The values are
// published as plain numbers, so they never change.
enum class DownloadState : std::int32_t
{
    idle = 0,
    searching = 1,
    downloading = 2,
    verifying = 3,
    installing = 4,
    installed = 5,
    failed = 6,
    cancelled = 7,
};

// Why the worker's last run failed; none while it has not failed.
enum class DownloadError : std::int32_t
{
    none = 0,
    cannotConnect = 1,
    unreadableCatalogue = 2,
    noDiskSpace = 3,
    interrupted = 4,
    hashMismatch = 5,
    badArchive = 6,
    cannotInstall = 7,
};
} // namespace quenvar
