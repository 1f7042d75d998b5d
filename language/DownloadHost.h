#pragma once

// Where the maker's sound catalogue lives. The build sets both from one
// address so a distributor can point the instrument at its own server; the
// host name also appears inside three status texts of the text table.
#ifndef VELMORA_CATALOGUE_URL
 #define VELMORA_CATALOGUE_URL "https://sonidos.velmora-orchestra.org/bancos/bancos.json"
#endif

#ifndef VELMORA_DOWNLOAD_HOST
 #define VELMORA_DOWNLOAD_HOST "sonidos.velmora-orchestra.org"
#endif
