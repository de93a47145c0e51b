// Kept apart from the rest of the program: the X headers define None, Bool and more as macros.
#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

#include "app/LostWindow.h"

namespace app {

namespace {

std::atomic<bool> gWindowLost{false};

int OnXError(Display*, XErrorEvent* e) {
    // Any request on a window that is gone fails so; nothing else ends the game.
    if (e->error_code == BadWindow || e->error_code == BadDrawable) gWindowLost = true;
    return 0;
}

}  // namespace

void WatchForLostWindow() {
    if (!std::getenv("DISPLAY")) return;
    // Set before SDL starts: SDL puts back the handler it found when it shuts down, and the
    // errors of a lost window arrive then too. The library stays loaded for SDL to use.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (!x11) return;
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    if (void* set = dlsym(x11, "XSetErrorHandler")) reinterpret_cast<SetHandler>(set)(&OnXError);
}

bool WindowLost() {
    return gWindowLost;
}

}  // namespace app
