#include "VectorUnits.h"

namespace quenvar
{
bool VectorUnits::haveAvx2() noexcept
{
    // The features are read here first, since this may run before the
    // runtime's own start-up code has read them.
    static const bool available = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }();
    return available;
}
} // namespace quenvar
