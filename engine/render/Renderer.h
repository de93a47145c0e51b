// Draws the world through the main camera, then the overlays (UI, ads), into a
// window of any shape or an offscreen software surface. Frame step 7. The field
// is shown whole and centred; the margins show the scenery (ScreenLayout.h).
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/ScreenLayout.h"
#include "engine/render/SpriteList.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/FrameSystem.h"
#include "engine/scene/World.h"

namespace hw {

class Renderer;
class Sprite;
class SpriteRenderer;
class World;

// Something drawn after the world, in reference pixels: the UI canvas, ads.
class OverlayDrawer {
  public:
    virtual ~OverlayDrawer() = default;
    virtual int OverlayLayer() const = 0;  // lower first; UI = 100, ads = 1000
    virtual void DrawOverlay(Renderer& r) = 0;
    // The renderer drawing this overlay is being destroyed.
    virtual void RendererGoing(Renderer&) {}
    // The renderer makes the scene ready (see Renderer::Prepare): the overlay makes
    // ready what it may draw, shown now or not, with PrepareTexture.
    virtual void PrepareOverlay(Renderer&) {}
};

class Renderer : public FrameSystem {
  public:
    static constexpr int kReferenceWidth = 800, kReferenceHeight = 480;

    // A resizable vsync window titled "Human Wall", filled whatever its shape and
    // drawn at its real output pixel size. The world's Renderer while it lives;
    // make it after the world and drop it before the world goes.
    static std::unique_ptr<Renderer> CreateWindowed(World& world, int w, int h, bool fullscreen,
                                                    std::string* error);
    // SDL's software renderer on a surface of w x h pixels: no display needed, and
    // the same frame gives the same bytes on every run.
    static std::unique_ptr<Renderer> CreateOffscreen(World& world, int w, int h,
                                                     std::string* error);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* Sdl() const { return sdl_; }
    SDL_Window* Window() const { return window_; }  // nullptr offscreen
    bool Software() const { return software_; }     // SDL's software renderer

    // Canvas pixels (origin bottom-left, y up; see ScreenLayout) to output pixels
    // (top-left origin). r.x, r.y = lower-left corner.
    SDL_FRect ReferenceToPixels(const Rect& r) const;
    // Window coordinates (as in SDL mouse events, top-left origin) to field pixels.
    Vec2 WindowToReference(Vec2 windowPixelsTopLeft) const;
    float PixelScale() const { return layout_.canvasScale; }  // output pixels per canvas pixel
    int OutputWidth() const { return layout_.outW; }
    int OutputHeight() const { return layout_.outH; }
    // Where the field and the canvas are on the screen now.
    const ScreenLayout& Layout() const { return layout_; }
    // What a notch or round corners take from each edge, in window units: anchored
    // UI keeps inside.
    void SetSafeInsets(SafeInsets insets);

    // The sprite rasterised to exactly pixelW x pixelH (stretched to fill), cached.
    // Valid for the rest of the frame it was asked for; ask again each frame.
    // nullptr when the size is not positive or the SVG does not rasterise.
    SDL_Texture* SpriteTexture(const Sprite& s, int pixelW, int pixelH);
    // The raster cache keeps at most `count` textures and `bytes` of pixels,
    // dropping the least recently used; textures used in the current frame stay.
    void SetTextureCacheLimits(std::size_t count, std::size_t bytes);
    std::size_t CachedTextureCount() const { return rasters_.Size(); }
    // Turned or mirrored copies of rasters kept by the software renderer; the limits
    // leave out those made ready for the scene (Prepare).
    std::size_t CachedTurnedCount() const { return turned_.Size(); }
    void SetTurnedCacheLimits(std::size_t count, std::size_t bytes);
    // Rasterisations done since the renderer was made (tests and benchmarks).
    uint64_t RasterCount() const { return rasterCount_; }

    // --- Making a scene ready. A picture's first showing costs a raster, on the
    // software renderer a turned copy per angle and SDL's first blit of each, all of
    // them heap blocks and time in the frame it shows. So everything the world holds
    // that can be drawn, switched on or not (clones waiting in a pool, a board not
    // shown yet), is made ready at the size it would be drawn now: its sprite and
    // the sprites its animations show, each turned to the angle it has or, for a
    // renderer that turns, to every whole degree. Turned copies made ready stay
    // until the next scene, whatever the cache's limits; rasters stay in their cache,
    // which holds several scenes' worth. Draw does this by itself on the first frame
    // of a scene and after anything new was built; overlays add theirs
    // (PrepareOverlay).
    void Prepare(World& world);
    // Something new may be drawn: prepare at the next draw.
    void PrepareSoon() { prepareDue_ = true; }
    // For overlays: the raster at that size, drawn once with that tint so that its
    // first real draw costs nothing more.
    SDL_Texture* PrepareTexture(const Sprite& s, int pixelW, int pixelH, Color tint);
    // SDL's software renderer sets up a texture's blit to a target on its first copy
    // there, and again when its tint or blending changes: done here, once, where the
    // frame's clear paints over it (overlays making their own textures ready use it).
    void CopyOnce(SDL_Texture* t, Color tint);
    struct Preparation {
        uint64_t rasters = 0;  // made by the last Prepare
        uint64_t turned = 0;
        double ms = 0;
        std::size_t keptBytes = 0;  // of the turned copies kept for the scene
        std::size_t later = 0;      // sprites and turned copies left to the frames after
    };
    const Preparation& LastPreparation() const { return preparation_; }
    // Sprites and turned copies the scene's opening frames have still to make ready.
    std::size_t LeftToMakeReady() const {
        return pendingShown_.size() - shownDone_ + pendingTurns_.size() - turnsDone_;
    }

    // --- Drawing for overlays, in reference pixels (origin bottom-left), blended.
    static SDL_Color ToSdlColor(Color c);  // 0..1 to bytes, rounded
    // Fills `d` with `c`. An opaque colour is written without blending: the software
    // renderer blends a fill pixel by pixel even at full alpha, for the same result.
    static void Fill(SDL_Renderer* sdl, const SDL_FRect& d, SDL_Color c);
    void FillRect(const Rect& ref, Color c);
    // Triangles of one colour: `indices` picks three points of `ref` per triangle.
    void FillTriangles(const Vec2* ref, int points, const int* indices, int count, Color c);
    // The sprite stretched over the rectangle, rasterised at its pixel size; false
    // when it does not rasterise.
    bool DrawSprite(const Sprite& s, const Rect& ref);

    // Adding twice keeps one entry; safe to call from inside DrawOverlay.
    void AddOverlay(OverlayDrawer* d);
    void RemoveOverlay(OverlayDrawer* d);

    // Writes what was last drawn as a PNG file (a window draws its frame again to
    // read it back).
    bool SavePng(const std::string& path, std::string* error);
    // Window resizes, lost render targets.
    void HandleEvent(const SDL_Event& e);

    // The render phase: clear, the sprites by (order, creation), the overlays by
    // layer, present.
    void Run(World& world) override { Render(world); }
    void Render(World& world);
    // The same without presenting (what Render and SavePng share).
    void Draw(World& world);

    SpriteList& Sprites() { return sprites_; }

  private:
    // SpriteTexture's cache entry, which also says whether the raster is opaque.
    TextureCache::Entry* SpriteRaster(const Sprite& s, int pixelW, int pixelH);
    // The raster's texture for draws with this tint (see TintTwin in Renderer.cpp).
    SDL_Texture* ForTint(TextureCache::Entry& raster, SDL_Color tint);
    explicit Renderer(World& world);
    bool Init(std::string* error);
    void UpdateLayout();
    void ClearTextures();
    // The software renderer's turned or mirrored copy of a raster (see DrawSprite).
    // Pinned, it stays until the next scene (what Prepare makes).
    TextureCache::Entry* TurnedTexture(const Sprite& s, int w, int h, int angle, int flip,
                                       bool pinned = false);
    // The texture of a turned copy, for tinted copies; made when first asked for.
    SDL_Texture* TintedTurned(TextureCache::Entry& e);
    // field: the camera's view (where the field's pixels are); view: all of the
    // screen in world units.
    void DrawSprite(SpriteRenderer& r, const Rect& field, const Rect& view, float pixelsPerUnit);
    // A backdrop's copies beside it and its edge rows above and below, to the
    // screen's edges.
    void DrawBeyond(SpriteRenderer& r, SDL_Texture* texture, const SDL_FRect& dst, int rw, int rh);
    // What making a sprite ready needs once its renderer is measured.
    struct Shown {
        int wholeW, rw, rh, angle, flip;
        bool whole, backdrop, everyAngle;
        Color tint;
    };
    // `now`: the renderer shows this sprite now; else it is made ready over the next frames.
    void PrepareSprite(const SpriteRenderer& r, const Sprite& s, float pixelsPerUnit, bool now);
    void PrepareShown(const Sprite& s, const Shown& sh);
    void PrepareTurned(const Sprite& s, int w, int h, int angle, int flip, Color tint);
    void SetIcon();

    World& world_;
    std::optional<ServiceSlot<Renderer>> service_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // offscreen target
    bool videoInit_ = false;
    bool software_ = false;

    Screen screen_;
    ScreenLayout layout_;
    SafeInsets insets_;
    SDL_Rect picture_{0, 0, 0, 0};  // the whole output
    SDL_Rect field_{0, 0, 0, 0};    // the field in output pixels

    SpriteList sprites_{SpriteList::kDrawing};

    std::vector<SDL_Vertex> vertices_;  // FillTriangles' scratch
    std::vector<OverlayDrawer*> overlays_;
    std::vector<OverlayDrawer*> overlayAdds_;
    bool walkingOverlays_ = false;
    bool overlayHoles_ = false;

    TextureCache rasters_{512, std::size_t(192) << 20};
    // A turned copy is made again cheaply (no SVG), so these go first: one
    // sprite turning all round makes 360 of them.
    TextureCache turned_{4096, std::size_t(96) << 20};
    uint64_t frame_ = 0;
    uint64_t rasterCount_ = 0;
    uint64_t turnedCount_ = 0;

    bool prepareDue_ = true;
    int64_t lastSceneFrames_ = 0;
    // What Prepare has done this scene: a sprite at a raster size, mirrored by
    // `flip`, turned to `angle` or (-1) to every whole degree.
    struct Prepared {
        uint64_t sprite;
        int w, h, flip, angle;
        bool operator==(const Prepared&) const = default;
    };
    struct PreparedHash {
        std::size_t operator()(const Prepared& p) const {
            return std::hash<uint64_t>()(p.sprite * 1000003u ^ (uint64_t(p.w) << 40) ^
                                         (uint64_t(p.h) << 20) ^ uint64_t(p.flip << 9) ^
                                         uint64_t(p.angle + 1));
        }
    };
    std::unordered_set<Prepared, PreparedHash> prepared_;
    // Which sprites each renderer's animations put on it (Prepare's scratch).
    std::vector<std::pair<const SpriteRenderer*, const Sprite*>> shows_;
    Preparation preparation_;
    bool preparedTooMuch_ = false;
    // What Prepare leaves to the scene's next frames, a budget's worth each: sprites
    // not shown now (clones waiting switched off, an animation's other frames) and
    // the turned copies of sprites that turn.
    struct PendingShown {
        const Sprite* sprite;
        Shown shown;
    };
    struct PendingTurn {
        const Sprite* sprite;
        int w, h, angle, flip;
        Color tint;
    };
    std::vector<PendingShown> pendingShown_;
    std::vector<PendingTurn> pendingTurns_;
    std::size_t shownDone_ = 0, turnsDone_ = 0;
    void PrepareSomeMore();
    void DropPending() {
        pendingShown_.clear();
        pendingTurns_.clear();
        shownDone_ = turnsDone_ = 0;
    }
};

}  // namespace hw
