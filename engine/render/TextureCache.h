// Textures made from sprites, kept by key and dropped least recently used first,
// within a count and a byte budget. What the current frame uses is never dropped,
// and neither is what was pinned: the textures a scene was made ready with, which
// it may show at any moment.
#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

namespace hw {

class TextureCache {
  public:
    // A sprite's raster at a size; turned and mirrored copies also carry the
    // whole degrees they are turned by (clockwise on screen) and SDL's flip bits.
    struct Key {
        uint64_t sprite;
        int w, h;
        int angle = 0;
        int flip = 0;
        int tints = 0;  // a copy kept for draws tinted in colour (1), alpha (2) or both
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        SDL_Texture* texture;  // nullptr: it could not be made, or (turned copies) not yet
        SDL_Surface* surface;  // the same pixels for direct blits, or nullptr
        int w, h;              // the texture's own size
        std::size_t bytes;
        uint64_t lastFrame;
        bool pinned = false;
        bool opaque = false;  // every pixel of the raster is fully covered
    };

    TextureCache(std::size_t count, std::size_t bytes);
    ~TextureCache() { Clear(); }
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The entry for the key, marked as used in `frame`; nullptr when there is none.
    Entry* Find(const Key& key, uint64_t frame);
    // Keeps the texture and surface (which the cache now owns), pinned or not (see
    // Pin), then drops what is over the limits.
    Entry& Add(const Key& key, SDL_Texture* texture, SDL_Surface* surface, int w, int h,
               uint64_t frame, bool pinned = false);
    // Gives an entry that has only a surface its texture too (which the cache now owns).
    void AddTexture(Entry& e, SDL_Texture* texture);
    void SetLimits(std::size_t count, std::size_t bytes, uint64_t frame);
    void Clear();
    std::size_t Size() const { return lru_.size() + pinned_.size(); }

    // Keeps the entry whatever the limits say, until UnpinAll; false when there is none.
    bool Pin(const Key& key);
    // Pinned entries go back under the limits, as the most recently used.
    void UnpinAll();
    std::size_t PinnedCount() const { return pinned_.size(); }
    std::size_t PinnedBytes() const { return pinnedBytes_; }

  private:
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<uint64_t>()(k.sprite * 1000003u ^
                                         (uint64_t(k.w) << 32 | uint32_t(k.h)) ^
                                         (uint64_t((k.angle * 4 + k.flip) * 4 + k.tints) << 44));
        }
    };
    void Evict(uint64_t frame);

    std::list<Entry> lru_;     // most recently used first
    std::list<Entry> pinned_;  // outside the limits
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    std::size_t bytes_ = 0;  // of the entries under the limits
    std::size_t pinnedBytes_ = 0;
    std::size_t maxCount_;
    std::size_t maxBytes_;
};

}  // namespace hw
