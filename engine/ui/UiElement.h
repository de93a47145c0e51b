// Base of the components the UI system draws and hands the pointer to: labels,
// images, buttons and pointer areas. Each one registers with its world's
// UiSystem while its entity is active in the scene.
#pragma once

#include "engine/base/Math.h"
#include "engine/input/Pointer.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiRect.h"

namespace hw {

class Renderer;
class UiSystem;

class UiElement : public Component {
  public:
    void OnEnable() override;
    void OnDisable() override;
    void LeaveSystems() override;

    // Layout of this element's entity (see UiRect::Place).
    UiPlacement Placement() const { return UiRect::Place(GetEntity()); }
    Rect ScreenRect() const { return Placement().rect; }

    // Called in drawing order while a renderer draws the UI.
    virtual void Draw(Renderer&, UiSystem&) {}

    // --- Pointers. Only elements that catch them are hit-tested; the topmost one
    // under a press gets that pointer's press, its moves and its release, and
    // nothing below it does. Several pointers may press one element at once: each
    // comes with its id.
    virtual bool CatchesPointer() const { return false; }
    virtual void PointerDown(PointerId, Vec2 /*ref*/) {}
    virtual void PointerMove(PointerId, Vec2 /*ref*/) {}
    virtual void PointerUp(PointerId, Vec2 /*ref*/) {}
    // The press ended without a release: the element went away, or input was blocked.
    virtual void PointerCancel(PointerId) {}
    // Whether a press survives the element becoming inactive (pointer areas
    // report the release whenever the pointer goes up).
    virtual bool KeepsPressWhenDisabled() const { return false; }
    // Frees what the element holds of the renderer that is going away.
    virtual void ReleaseRenderResources(UiSystem&) {}
};

}  // namespace hw
