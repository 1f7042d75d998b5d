#pragma once

namespace quenvar
{
// The factor the standalone window adds for a dense screen that the
// framework leaves at scale 1. On Linux, JUCE 7.0.5 reads a display's scale
// (the integer XSETTINGS Gdk/WindowScalingFactor, else the desktop's
// settings, else the DPI / 96 rounded to a whole number) only when a window
// manager publishes _NET_WORKAREA, and then only for a standalone app;
// otherwise every display gets scale 1 whatever its DPI, and a 1.25 or 1.4
// screen rounds down to 1 anyway. The DPI it measured is still known, so a
// standalone window whose display says 1 takes DPI / 96 itself (1 .. 3).
// Plug-ins get 1: their host scales them through setScaleFactor.
double desktopScaleFactor (double displayScale, double displayDpi, bool standalone);
} // namespace quenvar
