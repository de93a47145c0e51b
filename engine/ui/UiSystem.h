// The canvas of one world: keeps the UI elements of active entities, draws them
// in tree order (parents before children, canvases by their order) as the
// renderer's overlay at layer 100, and finds the element under the pointer.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <vector>

#include "engine/base/Math.h"
#include "engine/input/Pointer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/FrameSystem.h"
#include "engine/scene/World.h"

namespace hw {

class Entity;
class UiElement;
class World;

class UiSystem : public FrameSystem, public OverlayDrawer {
  public:
    static constexpr int kOverlayLayer = 100;

    // The world's UI system, made on first use (UI elements call it when they
    // become active) and owned by the world, which destroys it after its scene. It
    // takes part in the input phase (Input hands it the pointer) and registers as
    // an overlay with the world's renderer, if there is one yet.
    static UiSystem& Of(World& world);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // For a renderer made after the UI: draws the UI over it from now on.
    // Textures made for an earlier renderer are forgotten, never touched again.
    void AttachRenderer(Renderer& r);
    // Before the attached renderer goes away while the world lives on.
    void DetachRenderer();
    void RendererGoing(Renderer& r) override {
        if (&r == renderer_) DetachRenderer();
    }
    Renderer* AttachedRenderer() const { return renderer_; }

    int OverlayLayer() const override { return kOverlayLayer; }
    void DrawOverlay(Renderer& r) override;
    // Every image of the world, shown or not, and as it is when its button is pressed.
    void PrepareOverlay(Renderer& r) override;

    // --- Elements (called by UiElement).
    void Add(UiElement* e);
    void Remove(UiElement* e);
    void Forget(UiElement* e);
    // The tree changed shape in a way no element saw (a UI entity moved to another parent).
    void InvalidateOrder() { orderDirty_ = true; }
    // Elements of active entities in drawing order; the last one is on top.
    const std::vector<UiElement*>& DrawOrder();
    std::size_t ElementCount() const { return elements_.size(); }

    // --- Pointers (called by Input in frame step 1, in reference pixels). Each
    // pointer's press goes to the element under it, which then gets that pointer's
    // moves and its release, whatever other pointers do meanwhile.
    // The topmost element catching a pointer under p, or nullptr.
    UiElement* HitTest(Vec2 p);
    void PointerDown(PointerId id, Vec2 p);
    void PointerMove(PointerId id, Vec2 p);
    void PointerUp(PointerId id, Vec2 p);
    // Every press ends without a release (input blocked).
    void PointerCancel();
    UiElement* PressedElement(PointerId id = kMousePointer) const {
        return id < kMaxPointers ? pressed_[id] : nullptr;
    }

    // --- Textures the elements make themselves (label text). Each belongs to a
    // renderer generation; a texture of an older generation died with its renderer.
    int RendererGeneration() const { return generation_; }
    // Frees the texture at the next draw, if its renderer is still the one drawing.
    void DiscardTexture(SDL_Texture* t, int generation);

  private:
    explicit UiSystem(World& world);
    void RebuildOrder();
    void Visit(Entity* e);
    // Textures made before for another renderer died with it.
    void UseRenderer(Renderer& r);

    World& world_;
    ServiceSlot<UiSystem> service_{world_, this};
    Renderer* renderer_ = nullptr;
    int generation_ = 0;
    std::vector<UiElement*> elements_;
    std::vector<UiElement*> order_;
    std::vector<Entity*> roots_;
    std::vector<Entity*> sortedRoots_;
    std::vector<SDL_Texture*> garbage_;
    std::array<UiElement*, kMaxPointers> pressed_{};
    bool orderDirty_ = true;
};

}  // namespace hw
