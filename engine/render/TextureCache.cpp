#include "engine/render/TextureCache.h"

namespace hw {

TextureCache::TextureCache(std::size_t count, std::size_t bytes)
    : maxCount_(count), maxBytes_(bytes) {
    index_.reserve(1024);
}

TextureCache::Entry* TextureCache::Find(const Key& key, uint64_t frame) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    if (!it->second->pinned) lru_.splice(lru_.begin(), lru_, it->second);
    it->second->lastFrame = frame;
    return &*it->second;
}

TextureCache::Entry& TextureCache::Add(const Key& key, SDL_Texture* texture,
                                       SDL_Surface* surface, int w, int h, uint64_t frame,
                                       bool pinned) {
    const std::size_t bytes =
        ((texture ? 1 : 0) + (surface ? 1 : 0)) * std::size_t(w) * std::size_t(h) * 4;
    std::list<Entry>& list = pinned ? pinned_ : lru_;
    list.push_front({key, texture, surface, w, h, bytes, frame, pinned});
    index_[key] = list.begin();
    (pinned ? pinnedBytes_ : bytes_) += bytes;
    Evict(frame);
    return list.front();
}

void TextureCache::AddTexture(Entry& e, SDL_Texture* texture) {
    if (e.texture) SDL_DestroyTexture(e.texture);
    e.texture = texture;
    const std::size_t bytes = std::size_t(e.w) * std::size_t(e.h) * 4;
    e.bytes += bytes;
    (e.pinned ? pinnedBytes_ : bytes_) += bytes;
}

void TextureCache::SetLimits(std::size_t count, std::size_t bytes, uint64_t frame) {
    maxCount_ = count;
    maxBytes_ = bytes;
    Evict(frame);
}

void TextureCache::Evict(uint64_t frame) {
    // Oldest first; what this frame uses stays, even over the limits.
    while (!lru_.empty() && (lru_.size() > maxCount_ || bytes_ > maxBytes_)) {
        Entry& e = lru_.back();
        if (e.lastFrame == frame) break;
        if (e.texture) SDL_DestroyTexture(e.texture);
        if (e.surface) SDL_FreeSurface(e.surface);
        bytes_ -= e.bytes;
        index_.erase(e.key);
        lru_.pop_back();
    }
}

bool TextureCache::Pin(const Key& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    Entry& e = *it->second;
    if (e.pinned) return true;
    e.pinned = true;
    bytes_ -= e.bytes;
    pinnedBytes_ += e.bytes;
    pinned_.splice(pinned_.begin(), lru_, it->second);
    return true;
}

void TextureCache::UnpinAll() {
    for (Entry& e : pinned_) e.pinned = false;
    bytes_ += pinnedBytes_;
    pinnedBytes_ = 0;
    lru_.splice(lru_.begin(), pinned_);
}

void TextureCache::Clear() {
    for (std::list<Entry>* list : {&lru_, &pinned_}) {
        for (Entry& e : *list) {
            if (e.texture) SDL_DestroyTexture(e.texture);
            if (e.surface) SDL_FreeSurface(e.surface);
        }
        list->clear();
    }
    index_.clear();
    bytes_ = 0;
    pinnedBytes_ = 0;
}

}  // namespace hw
