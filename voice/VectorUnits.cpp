#include "VectorUnits.h"

namespace quenvar
{
// Settled while the program loads, before any audio runs, so that the audio
// thread never meets a first-use guard. The features are read here first,
// since this may run before the runtime's own start-up code has read them.
const bool VectorUnits::avx2Available = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}();
} // namespace quenvar
