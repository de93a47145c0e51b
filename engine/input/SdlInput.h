// The desktop's and the page's SDL events as the engine's pointer events: the
// mouse, each finger, and the window losing the focus.
#pragma once

#include <SDL2/SDL.h>

namespace hw {

class Input;
class Renderer;

// SDL's mouse events made from touches, and touch events made from the mouse, are
// ignored, so one press never counts twice. r maps window coordinates to the
// field (nullptr: the world's screen layout does, the 800 x 480 screen when it has
// none).
void HandleSdlEvent(Input& input, const SDL_Event& e, const Renderer* r);

}  // namespace hw
