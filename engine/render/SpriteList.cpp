#include "engine/render/SpriteList.h"

#include <algorithm>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"

namespace hw {

SpriteList::~SpriteList() {
    for (SpriteRenderer* r : items_) {
        r->lists_[slot_] = nullptr;
        r->listIndex_[slot_] = -1;
    }
}

void SpriteList::Add(SpriteRenderer* r) {
    if (r->lists_[slot_] == this) return;
    r->lists_[slot_] = this;
    r->listIndex_[slot_] = static_cast<int>(items_.size());
    items_.push_back(r);
    dirty_ = true;
}

void SpriteList::Remove(SpriteRenderer* r) {
    if (r->lists_[slot_] != this) return;
    const int i = r->listIndex_[slot_];
    if (i >= 0 && static_cast<std::size_t>(i) < items_.size() &&
        items_[static_cast<std::size_t>(i)] == r) {
        SpriteRenderer* last = items_.back();
        items_[static_cast<std::size_t>(i)] = last;
        last->listIndex_[slot_] = i;
        items_.pop_back();
        dirty_ = true;
    }
    r->lists_[slot_] = nullptr;
    r->listIndex_[slot_] = -1;
}

void SpriteList::Collect(World& world) {
    for (const auto& e : world.Entities()) {
        if (!e->ActiveInHierarchy()) continue;
        if (slot_ == kVisibility && !e->HearsLeftView()) continue;
        for (const auto& c : e->Components())
            if (auto* r = dynamic_cast<SpriteRenderer*>(c.get());
                r && r->IsEnabledInScene() && r->Enabled())
                Add(r);
    }
}

void SpriteList::SortIfDirty() {
    if (!dirty_) return;
    dirty_ = false;
    std::sort(items_.begin(), items_.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
        if (a->Order() != b->Order()) return a->Order() < b->Order();
        return a->CreationOrder() < b->CreationOrder();
    });
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i]->listIndex_[slot_] = static_cast<int>(i);
}

}  // namespace hw
