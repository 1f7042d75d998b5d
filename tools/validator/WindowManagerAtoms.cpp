/*
 * Opens its own connection to the X display and interns the window-manager atoms on it, keeping
 * that connection for the object's lifetime; on Windows the constructor and destructor do nothing.
 */
#include "WindowManagerAtoms.h"

#if JUCE_WINDOWS
// Windows has no X server: nothing to prepare.
namespace quenvar::validate
{
WindowManagerAtoms::WindowManagerAtoms() = default;
WindowManagerAtoms::~WindowManagerAtoms() = default;
} // namespace quenvar::validate
#else
#include <X11/Xlib.h>

#include <initializer_list>

namespace quenvar::validate
{
WindowManagerAtoms::WindowManagerAtoms() :
    display (XOpenDisplay (nullptr))
{
    if (display == nullptr)
        return;

    // Passing False as only_if_exists makes the server create each atom that it lacks.
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (display, name, False);
    // Waits until the server has handled every intern request before the constructor returns.
    XSync (display, False);
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (display != nullptr)
        XCloseDisplay (display);
}
} // namespace quenvar::validate
#endif
