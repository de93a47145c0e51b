#include "engine/input/SdlInput.h"

#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenLayout.h"

namespace hw {

namespace {

Vec2 MapWindow(Vec2 windowPx, const Input& in, const Renderer* r) {
    if (r) return r->WindowToReference(windowPx);
    return ScreenLayout::Of(in.GetWorld()).WindowToField(windowPx);
}

Vec2 MapTouch(float nx, float ny, const Input& in, const Renderer* r) {
    // Fingers come normalised to the window: back to window units first.
    const ScreenLayout& l = r ? r->Layout() : ScreenLayout::Of(in.GetWorld());
    const float w = static_cast<float>(l.outW) / l.density;
    const float h = static_cast<float>(l.outH) / l.density;
    return MapWindow({nx * w, ny * h}, in, r);
}

}  // namespace

void HandleSdlEvent(Input& input, const SDL_Event& e, const Renderer* r) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            const Vec2 p = MapWindow(
                {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, input, r);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                input.MouseDown(p);
            else
                input.MouseUp(p);
            return;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            input.MouseMove(MapWindow(
                {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}, input, r));
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            const Vec2 p = MapTouch(e.tfinger.x, e.tfinger.y, input, r);
            if (e.type == SDL_FINGERDOWN)
                input.FingerDown(e.tfinger.fingerId, p);
            else if (e.type == SDL_FINGERUP)
                input.FingerUp(e.tfinger.fingerId, p);
            else
                input.FingerMove(e.tfinger.fingerId, p);
            return;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.FocusLost();
            return;
        default:
            return;
    }
}

}  // namespace hw
