// The sprite renderers that are enabled in the scene, kept by a system that
// walks them every frame (visibility, drawing). Renderers join and leave from
// their enable hooks, so a frame's walk never looks at anything switched off.
#pragma once

#include <cstddef>
#include <vector>

namespace hw {

class SpriteRenderer;
class World;

class SpriteList {
  public:
    enum Slot { kVisibility = 0, kDrawing = 1, kSlots = 2 };
    explicit SpriteList(Slot slot) : slot_(slot) { items_.reserve(256); }
    // Every member forgets the list: the system owning it is going away.
    ~SpriteList();
    SpriteList(const SpriteList&) = delete;
    SpriteList& operator=(const SpriteList&) = delete;

    void Add(SpriteRenderer* r);
    void Remove(SpriteRenderer* r);
    // Takes in the renderers of `world` that are listed already (a system made
    // after its scene was loaded); for visibility, those whose entity hears
    // OnLeftView.
    void Collect(World& world);

    const std::vector<SpriteRenderer*>& Items() const { return items_; }
    std::size_t Size() const { return items_.size(); }
    // Sorts by (order, creation) when something joined or an order changed.
    void SortIfDirty();
    void MarkDirty() { dirty_ = true; }

  private:
    Slot slot_;
    std::vector<SpriteRenderer*> items_;
    bool dirty_ = false;
};

}  // namespace hw
