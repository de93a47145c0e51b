#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/data/AssetStore.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiElement.h"

namespace hw {

UiSystem& UiSystem::Of(World& world) {
    if (auto* ui = world.Get<UiSystem>()) return *ui;
    UiSystem& ui = world.Own(std::unique_ptr<UiSystem>(new UiSystem(world)));
    if (auto* r = world.Get<Renderer>()) ui.AttachRenderer(*r);
    return ui;
}

// After the input in their phase: the tick's pointer events are in by then.
UiSystem::UiSystem(World& world)
    : FrameSystem(world, FramePhase::Input, Input::kOrder + 1), world_(world) {
    elements_.reserve(64);
    order_.reserve(64);
}

// The world's scene is gone by now; the renderer, if one is still attached, is not.
UiSystem::~UiSystem() {
    DetachRenderer();
}

void UiSystem::AttachRenderer(Renderer& r) {
    // A renderer made at the address of a dead one is a new renderer: every
    // texture made so far belongs to the old one and is never used again.
    if (renderer_ == &r) r.RemoveOverlay(this);
    renderer_ = &r;
    ++generation_;
    garbage_.clear();
    r.AddOverlay(this);
}

void UiSystem::DetachRenderer() {
    if (!renderer_) return;
    for (SDL_Texture* t : garbage_) SDL_DestroyTexture(t);
    garbage_.clear();
    for (UiElement* e : elements_) e->ReleaseRenderResources(*this);
    renderer_->RemoveOverlay(this);
    renderer_ = nullptr;
    ++generation_;
}

void UiSystem::UseRenderer(Renderer& r) {
    if (&r == renderer_) return;
    renderer_ = &r;
    ++generation_;
    garbage_.clear();
}

void UiSystem::PrepareOverlay(Renderer& r) {
    UseRenderer(r);
    for (const auto& e : world_.Entities()) {
        if (e->IsRemoved()) continue;
        for (const auto& c : e->Components()) {
            if (auto* label = dynamic_cast<Label*>(c.get())) label->Prepare(r, *this);
            const auto* image = dynamic_cast<const Image*>(c.get());
            if (!image) continue;
            image->Prepare(r);
            for (const Entity* up = e.get(); up; up = up->Parent())
                if (up->GetComponent<Button>()) image->Prepare(r, Button::kPressedScale);
        }
    }
}

void UiSystem::DrawOverlay(Renderer& r) {
    UseRenderer(r);
    for (SDL_Texture* t : garbage_) SDL_DestroyTexture(t);
    garbage_.clear();
    for (UiElement* e : DrawOrder()) e->Draw(r, *this);
}

void UiSystem::DiscardTexture(SDL_Texture* t, int generation) {
    if (t && generation == generation_ && renderer_) garbage_.push_back(t);
}

void UiSystem::Add(UiElement* e) {
    if (std::find(elements_.begin(), elements_.end(), e) == elements_.end()) elements_.push_back(e);
    orderDirty_ = true;
}

void UiSystem::Remove(UiElement* e) {
    auto it = std::find(elements_.begin(), elements_.end(), e);
    if (it != elements_.end()) elements_.erase(it);
    orderDirty_ = true;
    if (e->KeepsPressWhenDisabled()) return;
    for (std::size_t id = 0; id < pressed_.size(); ++id)
        if (pressed_[id] == e) {
            pressed_[id] = nullptr;
            e->PointerCancel(static_cast<PointerId>(id));
        }
}

void UiSystem::Forget(UiElement* e) {
    auto it = std::find(elements_.begin(), elements_.end(), e);
    if (it != elements_.end()) elements_.erase(it);
    orderDirty_ = true;
    for (UiElement*& pressed : pressed_)
        if (pressed == e) pressed = nullptr;
}

const std::vector<UiElement*>& UiSystem::DrawOrder() {
    if (orderDirty_) RebuildOrder();
    return order_;
}

void UiSystem::RebuildOrder() {
    orderDirty_ = false;
    roots_.clear();
    for (UiElement* e : elements_) {
        Entity* r = &e->GetEntity();
        while (r->Parent()) r = r->Parent();
        if (std::find(roots_.begin(), roots_.end(), r) == roots_.end()) roots_.push_back(r);
    }
    // Trees of equal canvas order keep the order of the scene file.
    sortedRoots_.clear();
    for (const auto& e : world_.Entities())
        if (!e->Parent() && std::find(roots_.begin(), roots_.end(), e.get()) != roots_.end())
            sortedRoots_.push_back(e.get());
    // Insertion sort: stable, and unlike std::stable_sort it needs no buffer.
    auto order = [](const Entity* e) {
        const Canvas* c = e->GetComponent<Canvas>();
        return c ? c->Order() : 0;
    };
    for (std::size_t i = 1; i < sortedRoots_.size(); ++i) {
        Entity* e = sortedRoots_[i];
        std::size_t j = i;
        for (; j > 0 && order(sortedRoots_[j - 1]) > order(e); --j)
            sortedRoots_[j] = sortedRoots_[j - 1];
        sortedRoots_[j] = e;
    }
    order_.clear();
    for (Entity* r : sortedRoots_) Visit(r);
}

void UiSystem::Visit(Entity* e) {
    if (!e->ActiveInHierarchy()) return;
    for (const auto& c : e->Components())
        if (auto* u = dynamic_cast<UiElement*>(c.get()); u && u->IsEnabledInScene())
            order_.push_back(u);
    for (Entity* child : e->Children()) Visit(child);
}

UiElement* UiSystem::HitTest(Vec2 p) {
    const std::vector<UiElement*>& order = DrawOrder();
    for (std::size_t i = order.size(); i-- > 0;) {
        UiElement* e = order[i];
        if (e->CatchesPointer() && RectContains(e->ScreenRect(), p)) return e;
    }
    return nullptr;
}

void UiSystem::PointerDown(PointerId id, Vec2 p) {
    if (id >= kMaxPointers || pressed_[id]) return;
    UiElement* hit = HitTest(p);
    if (!hit) return;
    pressed_[id] = hit;
    hit->PointerDown(id, p);
}

void UiSystem::PointerMove(PointerId id, Vec2 p) {
    if (id < kMaxPointers && pressed_[id]) pressed_[id]->PointerMove(id, p);
}

void UiSystem::PointerUp(PointerId id, Vec2 p) {
    if (id >= kMaxPointers) return;
    UiElement* e = pressed_[id];
    pressed_[id] = nullptr;
    if (e) e->PointerUp(id, p);
}

void UiSystem::PointerCancel() {
    for (std::size_t id = 0; id < pressed_.size(); ++id) {
        UiElement* e = pressed_[id];
        pressed_[id] = nullptr;
        if (e) e->PointerCancel(static_cast<PointerId>(id));
    }
}

}  // namespace hw
