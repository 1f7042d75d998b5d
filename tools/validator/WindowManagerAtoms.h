#pragma once

#include <juce_core/juce_core.h>

struct _XDisplay;

namespace quenvar::validate
{
// Creates, on the X server named by DISPLAY, the atoms that a window
// manager normally brings (WM_STATE and its kin). A bare server such as
// Xvfb has none, and the framework then names a window property by the null
// atom, which the server refuses with BadAtom and Xlib's default handler
// ends the process. Construct before the framework opens its display and
// keep alive until it is done: a bare server forgets its atoms when its
// last client leaves. Does nothing without a display.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();

private:
    _XDisplay* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (WindowManagerAtoms)
};
} // namespace quenvar::validate
