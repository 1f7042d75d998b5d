#pragma once

#include <map>
#include <string>

namespace quenvar
{
// Spanish source text (exact UTF-8 bytes) to its English text. Built once on
// first use and only read afterwards, so lookups from any thread need no lock.
const std::map<std::string, std::string>& textPairs();
} // namespace quenvar
