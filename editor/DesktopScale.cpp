#include "DesktopScale.h"

#include <algorithm>
#include <cmath>

namespace quenvar
{
double desktopScaleFactor (double displayScale, double displayDpi, bool standalone)
{
    // A display the framework already scales, or one whose DPI is unknown
    // or ordinary, needs nothing more. Under 5 % is measurement noise.
    if (! standalone || std::abs (displayScale - 1.0) > 0.01 || ! (displayDpi > 0.0))
        return 1.0;
    const double factor = std::clamp (displayDpi / 96.0, 1.0, 3.0);
    return factor < 1.05 ? 1.0 : factor;
}
} // namespace quenvar
