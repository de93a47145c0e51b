// A window destroyed from outside (a window manager that crashed, xdotool windowclose) makes
// the X requests on it fail, and Xlib's default handler would end the game with exit 1
// before it saves.
#pragma once

namespace app {

// Called before the window is opened; WindowLost then tells the frame loop to end as if the
// window had been closed.
void WatchForLostWindow();
bool WindowLost();

}  // namespace app
