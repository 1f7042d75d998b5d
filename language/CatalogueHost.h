#pragma once

// Where the maker's sound catalogue lives. The build sets both from its one
// VELMORA_CATALOGUE_URL setting, so a distributor can point the instrument
// at its own server; the host name also appears inside three status texts
// of the text table. The texts are the lowest code that names the host, so
// the guard lives with them and the download above includes it from here.
// A build that compiles the download or the text table without both is
// wrong, not something to paper over with a second copy of the address here.
#if ! defined(VELMORA_CATALOGUE_URL) || ! defined(VELMORA_DOWNLOAD_HOST)
 #error "VELMORA_CATALOGUE_URL and VELMORA_DOWNLOAD_HOST come from the build (cmake/VelmoraPlugin.cmake)"
#endif
