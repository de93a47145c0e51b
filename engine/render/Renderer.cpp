#include "engine/render/Renderer.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/base/Text.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Files.h"
#include "engine/render/Animation.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"

namespace hw {

namespace {

// Nothing is rasterised bigger than this on either side; a sprite scaled far
// beyond the screen is drawn from the largest raster.
constexpr int kMaxRaster = 4096;

// Raster sizes of world sprites: the on-screen size rounded to whole pixels, so
// that most sprites are copied one to one (sharp, and the fast path of every
// renderer). Above 256 pixels sizes snap up in steps of at most 1/64, so that a
// big sprite whose scale changes a little every frame reuses a few rasters.
int RasterSize(float pixels) {
    if (!(pixels < kMaxRaster)) return kMaxRaster;
    int n = static_cast<int>(std::lround(pixels));
    if (n < 1) n = 1;
    if (n <= 256) return n;
    int step = 1;
    while (step * 64 < n) step *= 2;
    return std::min(kMaxRaster, (n + step - 1) / step * step);
}

Uint8 Channel(float v) {
    v = v >= 0 ? Clamp01(v) : 0;  // NaN too
    return static_cast<Uint8>(v * 255.0f + 0.5f);
}

SDL_Color Bytes(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

// Which of SDL's tinted blits a copy takes: colour (1), alpha (2), both or neither.
int TintsOf(SDL_Color t) {
    return (t.r != 255 || t.g != 255 || t.b != 255 ? 1 : 0) | (t.a != 255 ? 2 : 0);
}

// A tint is judged by the bytes SDL is given: one that rounds to white is no tint.
bool Untinted(Color c) {
    return TintsOf(Bytes(c)) == 0;
}

// Where a sprite renderer's quad lands in output pixels, as drawn and as made ready.
struct Footprint {
    float w, h;   // the exact size
    int rw, rh;   // the raster's size
    int wholeW;   // the width of the raster a cropped sprite is cut from
    int flip;     // SDL's flip bits
    int angle;    // whole degrees, clockwise on screen
    bool whole;   // copied one to one
};

// False when there is nothing to see (or the size is not a number).
bool Measure(const SpriteRenderer& r, const SpriteRenderer::Quad& q, float pixelsPerUnit,
             Footprint& f) {
    f.w = q.w * pixelsPerUnit;
    f.h = q.h * pixelsPerUnit;
    if (!(f.w >= 0.05f) || !(f.h >= 0.05f)) return false;
    f.rw = RasterSize(f.w);
    f.rh = RasterSize(f.h);
    // Whole pixels when the raster is within half a pixel of the exact quad: a
    // one-to-one copy (and, turned, no scaling before the turn).
    f.whole = std::fabs(f.w - float(f.rw)) < 1 && std::fabs(f.h - float(f.rh)) < 1;
    f.flip = (q.mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (q.mirrorY ? SDL_FLIP_VERTICAL : 0);
    // A cropped sprite copied straight and one to one takes its part of the raster
    // of its whole width; turned or mirrored, it is squeezed as any other.
    f.wholeW = f.rw;
    if (r.CropsX() && f.whole && q.rotation == 0 && f.flip == 0) {
        const float share = r.GetEntity().GetTransform().LocalScale().x;
        if (share > 0 && share < 1) f.wholeW = std::max(f.rw, RasterSize(f.w / share));
    }
    // To the whole degree (a step of one degree does not show), clockwise on screen.
    f.angle = ((static_cast<int>(std::lround(-q.rotation)) % 360) + 360) % 360;
    return true;
}

// Turned copies made ready for one scene take this much at most (a battle takes
// about 16 MiB); beyond it a scene is more likely wrong than big, and the rest is
// turned when first drawn, as without preparing.
constexpr std::size_t kMaxPreparedBytes = std::size_t(256) << 20;

}  // namespace

Renderer::Renderer(World& world)
    : FrameSystem(world, FramePhase::Render), world_(world), screen_(world) {
    overlays_.reserve(8);
    overlayAdds_.reserve(4);
    prepared_.reserve(1024);
    shows_.reserve(256);
}

Renderer::~Renderer() {
    // Overlays that made textures for this renderer free them while it still lives.
    std::vector<OverlayDrawer*> overlays = overlays_;
    for (OverlayDrawer* d : overlays) d->RendererGoing(*this);
    service_.reset();
    ClearTextures();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    if (surface_) SDL_FreeSurface(surface_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Renderer::Init(std::string* error) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(sdl_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE);
    UpdateLayout();
    // Found by the world once it can draw.
    service_.emplace(world_, this);
    sprites_.Collect(world_);
    (void)error;
    return true;
}

std::unique_ptr<Renderer> Renderer::CreateWindowed(World& world, int w, int h, bool fullscreen,
                                                   std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    if (w <= 0 || h <= 0) {
        if (error) *error = "window size must be positive";
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer(world));
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start SDL video");
    r->videoInit_ = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    r->window_ =
        SDL_CreateWindow("Human Wall", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!r->window_) return fail("cannot open a window");
    SDL_SetWindowMinimumSize(r->window_, kReferenceWidth / 4, kReferenceHeight / 4);
    r->sdl_ =
        SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r->sdl_) r->sdl_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!r->sdl_) return fail("cannot create a renderer for the window");
    SDL_SetRenderDrawBlendMode(r->sdl_, SDL_BLENDMODE_BLEND);
    if (!r->Init(error)) return nullptr;
    r->SetIcon();
    return r;
}

std::unique_ptr<Renderer> Renderer::CreateOffscreen(World& world, int w, int h,
                                                    std::string* error) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        if (error) *error = "offscreen size must be between 1 and 16384 pixels";
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer(world));
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r->surface_) {
        if (error) *error = std::string("cannot make an offscreen surface: ") + SDL_GetError();
        return nullptr;
    }
    r->sdl_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->sdl_) {
        if (error) *error = std::string("cannot make a software renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r->sdl_, SDL_BLENDMODE_BLEND);
    if (!r->Init(error)) return nullptr;
    return r;
}

void Renderer::SetIcon() {
    std::string why;
    Sprite* icon = AssetTraits<Sprite>::Load(world_, "sprites/app_icon.svg", why);
    if (!icon || !window_) return;
    std::string text = icon->SizedSvg(64, 64);
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, 64, 64) : nullptr) {
        SDL_SetWindowIcon(window_, s);
        SDL_FreeSurface(s);
    }
    if (rw) SDL_RWclose(rw);
}

void Renderer::UpdateLayout() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0 || w <= 0 || h <= 0) return;
    // Mouse events come in window coordinates, which differ from output pixels
    // on high-density screens.
    float density = 1;
    if (window_) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        if (ww > 0 && wh > 0) density = static_cast<float>(w) / static_cast<float>(ww);
    }
    const ScreenLayout next = ScreenLayout::Make(w, h, density, insets_);
    if (next == layout_ && picture_.w == w && picture_.h == h) return;
    const bool rescaled =
        next.fieldScale != layout_.fieldScale || next.canvasScale != layout_.canvasScale;
    layout_ = next;
    screen_.SetLayout(layout_);
    picture_ = {0, 0, w, h};
    const Rect f = layout_.FieldInPixels();
    field_ = {static_cast<int>(f.x), static_cast<int>(f.y), static_cast<int>(f.w),
              static_cast<int>(f.h)};
    // Every raster was made for the old pixel size.
    if (rescaled) ClearTextures();
}

void Renderer::SetSafeInsets(SafeInsets insets) {
    if (insets == insets_) return;
    insets_ = insets;
    picture_ = {0, 0, 0, 0};  // lay out again
    UpdateLayout();
}

SDL_FRect Renderer::ReferenceToPixels(const Rect& r) const {
    const Rect p = layout_.CanvasToPixels(r);
    return {p.x, p.y, p.w, p.h};
}

Vec2 Renderer::WindowToReference(Vec2 p) const {
    return layout_.WindowToField(p);
}

void Renderer::SetTextureCacheLimits(std::size_t count, std::size_t bytes) {
    rasters_.SetLimits(count, bytes, frame_);
}

void Renderer::SetTurnedCacheLimits(std::size_t count, std::size_t bytes) {
    turned_.SetLimits(count, bytes, frame_);
}

void Renderer::ClearTextures() {
    // Turned copies first: they were drawn from the rasters.
    turned_.Clear();
    rasters_.Clear();
    prepared_.clear();
    DropPending();
    prepareDue_ = true;
}

SDL_Color Renderer::ToSdlColor(Color c) {
    auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

void Renderer::Fill(SDL_Renderer* sdl, const SDL_FRect& d, SDL_Color c) {
    SDL_SetRenderDrawBlendMode(sdl, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(sdl, &d);
}

void Renderer::FillRect(const Rect& ref, Color c) {
    Fill(sdl_, ReferenceToPixels(ref), ToSdlColor(c));
}

void Renderer::FillTriangles(const Vec2* ref, int points, const int* indices, int count,
                             Color c) {
    if (points <= 0 || count <= 0) return;
    const SDL_Color b = ToSdlColor(c);
    vertices_.resize(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
        const SDL_FRect p = ReferenceToPixels({ref[i].x, ref[i].y, 0, 0});
        vertices_[static_cast<std::size_t>(i)] = {{p.x, p.y}, b, {0, 0}};
    }
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(sdl_, nullptr, vertices_.data(), points, indices, count);
}

bool Renderer::DrawSprite(const Sprite& s, const Rect& ref) {
    const SDL_FRect d = ReferenceToPixels(ref);
    const int w = std::max(1, static_cast<int>(std::lround(d.w)));
    const int h = std::max(1, static_cast<int>(std::lround(d.h)));
    SDL_Texture* tex = SpriteTexture(s, w, h);
    if (!tex) return false;
    SDL_RenderCopyF(sdl_, tex, nullptr, &d);
    return true;
}

SDL_Texture* Renderer::SpriteTexture(const Sprite& s, int pixelW, int pixelH) {
    TextureCache::Entry* e = SpriteRaster(s, pixelW, pixelH);
    return e ? e->texture : nullptr;
}

namespace {

bool EveryPixelOpaque(const SDL_Surface* s) {
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    for (int y = 0; y < s->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                            std::ptrdiff_t(y) * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 0xff) return false;
    }
    return true;
}

}  // namespace

TextureCache::Entry* Renderer::SpriteRaster(const Sprite& s, int pixelW, int pixelH) {
    if (pixelW <= 0 || pixelH <= 0) return nullptr;
    pixelW = std::min(pixelW, kMaxRaster);
    pixelH = std::min(pixelH, kMaxRaster);
    const TextureCache::Key key{s.Serial(), pixelW, pixelH};
    if (TextureCache::Entry* e = rasters_.Find(key, frame_)) return e;

    SDL_Texture* texture = nullptr;
    bool opaque = false;
    const std::string text = s.SizedSvg(pixelW, pixelH);
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, pixelW, pixelH) : nullptr;
    if (rw) SDL_RWclose(rw);
    ++rasterCount_;
    if (surface) {
        // The rasteriser gives RGBA bytes; in the targets' own order SDL blends
        // with its fast paths (several times faster on the software renderer).
        if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0)) {
            SDL_FreeSurface(surface);
            surface = argb;
        }
        opaque = EveryPixelOpaque(surface);
        texture = SDL_CreateTextureFromSurface(sdl_, surface);
        SDL_FreeSurface(surface);
    }
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        // Most copies are one to one, where the mode does not matter. SDL's
        // software renderer turns sprites with smoothing at over five times the
        // cost, so there (tests, screenshots, machines without a GPU) they turn plain.
        SDL_SetTextureScaleMode(texture, software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    } else {
        // Remembered as missing, so a broken picture costs one line, not one per frame.
        world_.GetLog().Error("cannot rasterise sprite \"" + s.Path() + "\" at " +
                              std::to_string(pixelW) + "x" + std::to_string(pixelH) + ": " +
                              SDL_GetError());
    }
    TextureCache::Entry& e = rasters_.Add(key, texture, nullptr, pixelW, pixelH, frame_);
    e.opaque = opaque && texture;
    return &e;
}

// SDL's software renderer turns a sprite by making a turned surface of it for
// every copy: several times a plain copy's cost, and heap blocks every frame.
// Turned once, a sprite at a whole angle costs one blit of its (larger) box: the
// copy is drawn by SDL itself into a render target and read back into a surface
// that SDL run-length encodes, so the box's transparent corners cost next to
// nothing (SDL encodes no texture with an alpha channel). A texture of the same
// pixels is made for the first tinted copy (TintedTurned). The raster sits
// centred in the box, with an even margin, so that its centre falls on the box's
// centre.
TextureCache::Entry* Renderer::TurnedTexture(const Sprite& s, int w, int h, int angle, int flip,
                                             bool pinned) {
    const TextureCache::Key key{s.Serial(), w, h, angle, flip};
    if (TextureCache::Entry* e = turned_.Find(key, frame_)) {
        if (pinned) turned_.Pin(key);
        return e;
    }
    SDL_Texture* raster = SpriteTexture(s, w, h);
    if (!raster) return nullptr;
    const double rad = angle * 3.14159265358979323846 / 180;
    const double c = std::fabs(std::cos(rad)), sn = std::fabs(std::sin(rad));
    int tw = static_cast<int>(std::ceil(w * c + h * sn)) + 2;
    int th = static_cast<int>(std::ceil(w * sn + h * c)) + 2;
    tw += (tw - w) & 1;
    th += (th - h) & 1;
    bool read = false;
    SDL_Texture* box =
        SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* target = SDL_GetRenderTarget(sdl_);
    if (box && pixels && SDL_SetRenderTarget(sdl_, box) == 0) {
        Uint8 r, g, b, a;
        SDL_GetRenderDrawColor(sdl_, &r, &g, &b, &a);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 0);
        SDL_RenderClear(sdl_);
        SDL_SetRenderDrawColor(sdl_, r, g, b, a);
        // Copied as it is, not blended onto the clear box: the copy keeps the
        // raster's own colours and coverage, and is blended where it is drawn.
        SDL_SetTextureBlendMode(raster, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(raster, 255, 255, 255);
        SDL_SetTextureAlphaMod(raster, 255);
        const SDL_Rect dst{(tw - w) / 2, (th - h) / 2, w, h};
        SDL_RenderCopyEx(sdl_, raster, nullptr, &dst, angle, nullptr,
                         static_cast<SDL_RendererFlip>(flip));
        SDL_SetTextureBlendMode(raster, SDL_BLENDMODE_BLEND);
        read = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->pixels,
                                    pixels->pitch) == 0;
        SDL_SetRenderTarget(sdl_, target);
    }
    if (box) SDL_DestroyTexture(box);
    if (read) {
        SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceRLE(pixels, 1);
    } else if (pixels) {
        SDL_FreeSurface(pixels);
        pixels = nullptr;
    }
    ++turnedCount_;
    return &turned_.Add(key, nullptr, pixels, tw, th, frame_, pinned);
}

// SDL's software renderer sets a texture's blit up again, taking a heap block,
// whenever the texture's tint starts or stops changing colour or alpha: a sprite
// fading at the field's edge while others of its kind are drawn whole would do
// that several times a frame. There each kind of tint draws from its own copy of
// the raster, made once.
SDL_Texture* Renderer::ForTint(TextureCache::Entry& raster, SDL_Color tint) {
    const int tints = TintsOf(tint);
    if (!software_ || tints == 0 || !raster.texture) return raster.texture;
    TextureCache::Key key = raster.key;
    key.tints = tints;
    if (TextureCache::Entry* e = rasters_.Find(key, frame_)) return e->texture;
    SDL_Texture* twin = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                          raster.w, raster.h);
    SDL_Texture* target = SDL_GetRenderTarget(sdl_);
    if (twin && SDL_SetRenderTarget(sdl_, twin) == 0) {
        SDL_SetTextureBlendMode(raster.texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(raster.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(raster.texture, 255);
        SDL_RenderCopy(sdl_, raster.texture, nullptr, nullptr);
        SDL_SetTextureBlendMode(raster.texture, SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(sdl_, target);
        SDL_SetTextureBlendMode(twin, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(twin, SDL_ScaleModeNearest);
    } else if (twin) {
        SDL_DestroyTexture(twin);
        twin = nullptr;
    }
    if (!twin) return raster.texture;  // drawn from the shared one, as before
    const bool opaque = raster.opaque;
    TextureCache::Entry& e = rasters_.Add(key, twin, nullptr, raster.w, raster.h, frame_);
    e.opaque = opaque;
    return twin;
}

SDL_Texture* Renderer::TintedTurned(TextureCache::Entry& e) {
    if (e.texture || !e.surface) return e.texture;
    SDL_Texture* t = SDL_CreateTextureFromSurface(sdl_, e.surface);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    turned_.AddTexture(e, t);
    return t;
}

void Renderer::CopyOnce(SDL_Texture* t, Color tint) {
    if (!software_ || !t) return;
    int w = 0, h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    // Drawn where the frame's clear paints over it.
    const SDL_Rect at{picture_.x, picture_.y, w, h};
    SDL_SetTextureColorMod(t, Channel(tint.r), Channel(tint.g), Channel(tint.b));
    SDL_SetTextureAlphaMod(t, Channel(tint.a));
    SDL_RenderCopy(sdl_, t, nullptr, &at);
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
}

SDL_Texture* Renderer::PrepareTexture(const Sprite& s, int pixelW, int pixelH, Color tint) {
    TextureCache::Entry* raster = SpriteRaster(s, pixelW, pixelH);
    if (!raster || !raster->texture) return nullptr;
    const SDL_Color bytes = Bytes(tint);
    SDL_Texture* t = ForTint(*raster, bytes);
    // SDL sets a blit up again only when the tint starts or stops changing colour or alpha.
    if (!prepared_.insert({s.Serial(), pixelW, pixelH, -1, TintsOf(bytes)}).second) return t;
    CopyOnce(t, tint);
    return t;
}

void Renderer::PrepareTurned(const Sprite& s, int w, int h, int angle, int flip, Color tint) {
    if (angle == 0 && flip == 0) return;
    if (turned_.PinnedBytes() >= kMaxPreparedBytes) {
        if (!preparedTooMuch_)
            world_.GetLog().Warning("too many turned sprites to make ready; \"" + s.Path() +
                                    "\" and others are turned when first drawn");
        preparedTooMuch_ = true;
        return;
    }
    TextureCache::Entry* e = TurnedTexture(s, w, h, angle, flip, true);
    if (!e || !e->surface) return;
    SDL_Surface* target = surface_ ? surface_ : SDL_GetWindowSurface(window_);
    if (target && Untinted(tint)) {
        // The first blit onto the target is when SDL run-length encodes the copy.
        SDL_SetClipRect(target, &picture_);
        SDL_Rect at{picture_.x, picture_.y, e->w, e->h};
        SDL_BlitSurface(e->surface, nullptr, target, &at);
    } else {
        CopyOnce(TintedTurned(*e), tint);
    }
}

void Renderer::PrepareSprite(const SpriteRenderer& r, const Sprite& s, float pixelsPerUnit,
                             bool now) {
    Footprint fp;
    if (!Measure(r, r.WorldQuad(), pixelsPerUnit, fp)) return;
    const bool everyAngle = software_ && fp.whole && r.Turns();
    if (!prepared_.insert({s.Serial(), fp.wholeW, fp.rh, fp.flip, everyAngle ? -1 : fp.angle})
             .second)
        return;
    Color c = r.GetColor();
    if (c.a <= 0) c.a = 1;  // it fades in
    const Shown shown{fp.wholeW, fp.rw, fp.rh, fp.angle, fp.flip,
                      fp.whole, r.Backdrop(), everyAngle, c};
    if (now)
        PrepareShown(s, shown);
    else
        pendingShown_.push_back({&s, shown});
}

void Renderer::PrepareShown(const Sprite& s, const Shown& sh) {
    const Color c = sh.tint;
    SDL_Texture* raster = PrepareTexture(s, sh.wholeW, sh.rh, c);
    if (!raster) return;
    // What plays fades beyond the field's edges (DrawSprite): its faded copy too.
    if (!sh.backdrop) {
        Color faded = c;
        faded.a *= 0.5f;
        PrepareTexture(s, sh.wholeW, sh.rh, faded);
    }
    if (!software_ || !sh.whole) return;
    // A backdrop's mirrored copies beside the field.
    if (sh.backdrop && picture_.w > field_.w)
        PrepareTurned(s, sh.rw, sh.rh, 0, sh.flip ^ SDL_FLIP_HORIZONTAL, c);
    if (sh.everyAngle) {
        // The angle it shows at once; every other whole degree over the next frames.
        PrepareTurned(s, sh.rw, sh.rh, sh.angle, sh.flip, c);
        for (int angle = 0; angle < 360; ++angle)
            if (angle != sh.angle) pendingTurns_.push_back({&s, sh.rw, sh.rh, angle, sh.flip, c});
    } else if (sh.angle != 0 || sh.flip != 0) {
        PrepareTurned(s, sh.rw, sh.rh, sh.angle, sh.flip, c);
    } else {
        return;
    }
    // Turning copied the raster into other targets; it is drawn straight too.
    CopyOnce(raster, c);
}

void Renderer::Prepare(World& world) {
    prepareDue_ = false;
    const auto start = std::chrono::steady_clock::now();
    const uint64_t rasters = rasterCount_, turned = turnedCount_;
    SDL_RenderSetClipRect(sdl_, nullptr);

    // The sprites animations put on each renderer.
    shows_.clear();
    const auto& entities = world.Entities();
    for (const auto& e : entities) {
        if (e->IsRemoved()) continue;
        for (const Behaviour* b : e->Behaviours()) {
            auto add = [&](const SpriteRenderer* target, const AnimationClip& clip) {
                if (!target) return;
                for (const Sprite* s : clip.frames)
                    if (s) shows_.emplace_back(target, s);
            };
            if (auto* a = dynamic_cast<const Animator*>(b)) {
                for (const AnimationClip& clip : a->Clips()) add(a->Target(), clip);
            } else if (auto* one = dynamic_cast<const Animation*>(b)) {
                add(one->Target(), one->Clip());
            }
        }
    }
    std::sort(shows_.begin(), shows_.end());

    if (const Camera* camera = world.Get<Camera>()) {
        const float pixelsPerUnit = layout_.fieldScale * kReferenceHeight / camera->ViewRect().h;
        for (const auto& e : entities) {
            if (e->IsRemoved()) continue;
            for (const auto& c : e->Components()) {
                const auto* r = dynamic_cast<const SpriteRenderer*>(c.get());
                if (!r) continue;
                // What the first frame shows is made ready at once, the rest after it.
                const bool shown = r->Enabled() && e->ActiveInHierarchy();
                if (const Sprite* s = r->GetSprite()) PrepareSprite(*r, *s, pixelsPerUnit, shown);
                auto it = std::lower_bound(shows_.begin(), shows_.end(),
                                           std::pair<const SpriteRenderer*, const Sprite*>{r, nullptr});
                for (; it != shows_.end() && it->first == r; ++it)
                    PrepareSprite(*r, *it->second, pixelsPerUnit, false);
            }
        }
    }
    for (OverlayDrawer* d : overlays_)
        if (d) d->PrepareOverlay(*this);

    preparation_.rasters = rasterCount_ - rasters;
    preparation_.turned = turnedCount_ - turned;
    preparation_.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    preparation_.keptBytes = turned_.PinnedBytes();
    preparation_.later = LeftToMakeReady();
}

void Renderer::PrepareSomeMore() {
    // One sprite's rasters or 32 turned copies a frame, a few milliseconds at most on
    // the software renderer: the level's opening seconds, its notice or a tutorial
    // page, absorb the rest of the scene.
    constexpr int kBudget = 32, kShownCost = 32;
    int budget = kBudget;
    while (budget > 0 && shownDone_ < pendingShown_.size()) {
        const PendingShown p = pendingShown_[shownDone_++];
        PrepareShown(*p.sprite, p.shown);  // may add turned copies
        budget -= kShownCost;
    }
    for (; budget > 0 && turnsDone_ < pendingTurns_.size(); ++turnsDone_, --budget) {
        const PendingTurn& p = pendingTurns_[turnsDone_];
        PrepareTurned(*p.sprite, p.w, p.h, p.angle, p.flip, p.tint);
    }
    if (LeftToMakeReady() == 0) DropPending();
}

void Renderer::AddOverlay(OverlayDrawer* d) {
    if (!d) return;
    if (std::find(overlays_.begin(), overlays_.end(), d) != overlays_.end()) return;
    if (walkingOverlays_) {
        if (std::find(overlayAdds_.begin(), overlayAdds_.end(), d) == overlayAdds_.end())
            overlayAdds_.push_back(d);
        return;
    }
    // Stable by layer: drawers of one layer keep the order they were added in.
    auto at = std::upper_bound(overlays_.begin(), overlays_.end(), d,
                               [](const OverlayDrawer* a, const OverlayDrawer* b) {
                                   return b && a->OverlayLayer() < b->OverlayLayer();
                               });
    overlays_.insert(at, d);
}

void Renderer::RemoveOverlay(OverlayDrawer* d) {
    std::erase(overlayAdds_, d);
    auto it = std::find(overlays_.begin(), overlays_.end(), d);
    if (it == overlays_.end()) return;
    if (walkingOverlays_) {
        *it = nullptr;
        overlayHoles_ = true;
    } else {
        overlays_.erase(it);
    }
}

void Renderer::HandleEvent(const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
         e.window.event == SDL_WINDOWEVENT_RESIZED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
         e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED))
        UpdateLayout();
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
        ClearTextures();
        UpdateLayout();
    }
}

void Renderer::DrawSprite(SpriteRenderer& r, const Rect& field, const Rect& view,
                          float pixelsPerUnit) {
    Sprite* sprite = r.GetSprite();
    Color c = r.GetColor();
    if (!sprite || c.a <= 0) return;
    const SpriteRenderer::Quad q = r.WorldQuad();
    Footprint fp;
    if (!Measure(r, q, pixelsPerUnit, fp)) return;
    const bool backdrop = r.Backdrop() && q.rotation == 0;
    const Rect bounds = r.WorldBounds();
    if (!bounds.Overlaps(view)) return;
    if (!r.Backdrop()) {
        // What plays fades out as its middle goes beyond the field, to nothing a sixth
        // of the field's height out: an enemy waiting to come on is not seen in the
        // margin, one walking on comes out of the haze, and a shot leaving the field
        // has faded before the game takes it away.
        const float cx = bounds.x + bounds.w / 2, cy = bounds.y + bounds.h / 2;
        const float beyond = std::max({0.0f, field.x - cx, cx - (field.x + field.w),
                                       field.y - cy, cy - (field.y + field.h)});
        if (beyond > 0) {
            c.a *= 1 - beyond / (field.h / 6);
            if (c.a <= 0) return;
        }
    }

    const int rw = fp.rw, rh = fp.rh, wholeW = fp.wholeW, flip = fp.flip, angle = fp.angle;
    const bool whole = fp.whole;
    const float w = fp.w, h = fp.h;
    TextureCache::Entry* raster = SpriteRaster(*sprite, wholeW, rh);
    SDL_Texture* texture = raster ? raster->texture : nullptr;
    if (!texture) return;
    const bool opaque = raster->opaque;
    const SDL_Rect part{static_cast<int>(std::lround(q.pivot.x * float(wholeW - rw))), 0, rw, rh};
    const float sx = layout_.fieldLeft + (q.position.x - field.x) * pixelsPerUnit;
    const float sy = layout_.fieldTop + (field.y + field.h - q.position.y) * pixelsPerUnit;
    const float dw = whole ? float(rw) : w, dh = whole ? float(rh) : h;
    // Screen y points down: the pivot's distance from the top is (1 - py) of the height.
    const SDL_FPoint centre{q.pivot.x * dw, (1 - q.pivot.y) * dh};
    SDL_FRect dst{sx - centre.x, sy - centre.y, dw, dh};
    const bool turned = q.rotation != 0;
    if (!turned && whole) {
        dst.x = std::round(dst.x);
        dst.y = std::round(dst.y);
    }
    if (software_ && whole && (turned || flip != 0) && (angle != 0 || flip != 0)) {
        TextureCache::Entry* e = TurnedTexture(*sprite, rw, rh, angle, flip);
        if (!e || !e->surface) return;  // it could not be made
        // Where the raster's centre goes when the quad turns about its pivot.
        const double rad = angle * 3.14159265358979323846 / 180;
        const double cs = std::cos(rad), sn = std::sin(rad);
        const double dx = dst.x + dw / 2 - sx, dy = dst.y + dh / 2 - sy;
        const double cx = sx + dx * cs - dy * sn, cy = sy + dx * sn + dy * cs;
        const SDL_Rect box{static_cast<int>(std::lround(cx - e->w / 2.0)),
                           static_cast<int>(std::lround(cy - e->h / 2.0)), e->w, e->h};
        SDL_Surface* target = surface_ ? surface_ : SDL_GetWindowSurface(window_);
        if (target && Untinted(c)) {
            // Untinted: blitted straight onto the target, after what SDL has queued.
            SDL_RenderFlush(sdl_);
            SDL_SetClipRect(target, &picture_);
            SDL_Rect at = box;
            SDL_BlitSurface(e->surface, nullptr, target, &at);
            return;
        }
        texture = TintedTurned(*e);
        if (!texture) return;
        dst = {static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.w),
               static_cast<float>(box.h)};
    } else if (software_ && whole && turned) {
        // Less than half a degree: drawn straight.
        dst.x = std::round(dst.x);
        dst.y = std::round(dst.y);
    }
    const SDL_Color tint = Bytes(c);
    const bool fromRaster = texture == raster->texture;
    if (fromRaster) texture = ForTint(*raster, tint);
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    // Blending a fully covered picture gives the picture itself, and the software
    // renderer's blend looks at every pixel's alpha: an opaque sky or ground is
    // copied as it is (SDL takes the mode when the copy is queued).
    const bool copyStraight = software_ && fromRaster && opaque && tint.a == 255;
    if (copyStraight) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    if ((!turned && flip == 0) || (software_ && whole)) {
        SDL_RenderCopyF(sdl_, texture, wholeW != rw ? &part : nullptr, &dst);
    } else {
        // SDL turns clockwise on a y-down screen; the world turns counter-clockwise.
        SDL_RenderCopyExF(sdl_, texture, nullptr, &dst, -q.rotation, &centre,
                          static_cast<SDL_RendererFlip>(flip));
    }
    if (backdrop && flip == 0 && wholeW == rw) DrawBeyond(r, texture, dst, rw, rh);
    if (copyStraight) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
}

void Renderer::DrawBeyond(SpriteRenderer& r, SDL_Texture* texture, const SDL_FRect& dst, int rw,
                          int rh) {
    const float outW = static_cast<float>(picture_.w), outH = static_cast<float>(picture_.h);
    // The edge rows first, across the whole width: the copies beside are drawn over
    // them where they reach. A backdrop's edge row is one colour (an open sky, deep
    // earth), so one stretched row serves every copy.
    if (r.CarriesUp() && dst.y > 0) {
        const SDL_Rect row{0, 0, rw, 1};
        const SDL_FRect to{0, 0, outW, dst.y + 1};
        SDL_RenderCopyF(sdl_, texture, &row, &to);
    }
    const float bottom = dst.y + dst.h;
    if (r.CarriesDown() && bottom < outH) {
        const SDL_Rect row{0, rh - 1, rw, 1};
        const SDL_FRect to{0, bottom - 1, outW, outH - bottom + 1};
        SDL_RenderCopyF(sdl_, texture, &row, &to);
    }
    if (!(dst.w >= 1)) return;
    const bool whole = std::fabs(dst.w - float(rw)) < 0.5f && std::fabs(dst.h - float(rh)) < 0.5f;
    TextureCache::Entry* mirrored = nullptr;
    SDL_Surface* target = nullptr;
    if (software_ && whole) {
        // The software renderer mirrors from a copy made once, as it turns.
        mirrored = TurnedTexture(*r.GetSprite(), rw, rh, 0, SDL_FLIP_HORIZONTAL);
        target = surface_ ? surface_ : SDL_GetWindowSurface(window_);
        if (mirrored && mirrored->surface && target) SDL_RenderFlush(sdl_);
    }
    // Copy k to the right (k > 0) or left (k < 0) of the original, every other one
    // mirrored, until the screen's edge.
    auto copy = [&](int k) {
        SDL_FRect at = dst;
        at.x += static_cast<float>(k) * dst.w;
        if (k % 2 == 0) {
            SDL_RenderCopyF(sdl_, texture, nullptr, &at);
        } else if (mirrored && mirrored->surface && target) {
            SDL_SetClipRect(target, &picture_);
            SDL_Rect box{static_cast<int>(std::lround(at.x + at.w / 2 - mirrored->w / 2.0)),
                         static_cast<int>(std::lround(at.y + at.h / 2 - mirrored->h / 2.0)),
                         mirrored->w, mirrored->h};
            SDL_BlitSurface(mirrored->surface, nullptr, target, &box);
        } else {
            SDL_RenderCopyExF(sdl_, texture, nullptr, &at, 0, nullptr, SDL_FLIP_HORIZONTAL);
        }
    };
    for (int k = 1; dst.x + static_cast<float>(k) * dst.w < outW; ++k) copy(k);
    for (int k = -1; dst.x + static_cast<float>(k + 1) * dst.w > 0; --k) copy(k);
}

void Renderer::Draw(World& world) {
    ++frame_;
    UpdateLayout();
    // A scene's frames count from 1 again after it loads: what was made ready for
    // the last scene goes back under the caches' limits, and this one is made ready.
    if (world.SceneFrames() < lastSceneFrames_) {
        turned_.UnpinAll();
        prepared_.clear();
        DropPending();
        prepareDue_ = true;
    }
    lastSceneFrames_ = world.SceneFrames();
    // Before the background: what making ready draws is painted over.
    if (prepareDue_)
        Prepare(world);
    else if (LeftToMakeReady() > 0)
        PrepareSomeMore();
    const Camera* camera = world.Get<Camera>();
    // The camera's background covers the whole picture, which is the whole target.
    if (!camera) {
        SDL_RenderSetClipRect(sdl_, nullptr);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderClear(sdl_);
    }
    SDL_RenderSetClipRect(sdl_, &picture_);

    if (camera) {
        const Color bg = camera->Background();
        const SDL_FRect all{static_cast<float>(picture_.x), static_cast<float>(picture_.y),
                            static_cast<float>(picture_.w), static_cast<float>(picture_.h)};
        Fill(sdl_, all, {Channel(bg.r), Channel(bg.g), Channel(bg.b), 255});
        const Rect field = camera->ViewRect();
        const float unitsPerPixel = field.h / kReferenceHeight;
        const Rect screen = layout_.ScreenInField();
        const Rect view{field.x + screen.x * unitsPerPixel, field.y + screen.y * unitsPerPixel,
                        screen.w * unitsPerPixel, screen.h * unitsPerPixel};
        const float pixelsPerUnit = layout_.fieldScale * kReferenceHeight / field.h;
        sprites_.SortIfDirty();
        const auto& items = sprites_.Items();
        for (std::size_t i = 0; i < items.size(); ++i)
            DrawSprite(*items[i], field, view, pixelsPerUnit);
    }

    walkingOverlays_ = true;
    for (std::size_t i = 0; i < overlays_.size(); ++i) {
        if (!overlays_[i]) continue;
        SDL_RenderSetClipRect(sdl_, &picture_);
        overlays_[i]->DrawOverlay(*this);
    }
    walkingOverlays_ = false;
    if (overlayHoles_) {
        std::erase(overlays_, nullptr);
        overlayHoles_ = false;
    }
    if (!overlayAdds_.empty()) {
        for (OverlayDrawer* d : overlayAdds_) AddOverlay(d);
        overlayAdds_.clear();
    }
    SDL_RenderSetClipRect(sdl_, nullptr);
}

void Renderer::Render(World& world) {
    Draw(world);
    SDL_RenderPresent(sdl_);
}

namespace {
// Encoded in memory, then written as a whole through a file beside the target: a shot onto
// a named pipe or a device is refused instead of blocking or replacing it, and a write that
// fails (a full disk) leaves the old file.
bool EncodePng(SDL_Surface* surface, std::string& png) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &png;
    rw->write = [](SDL_RWops* r, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(r->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        return count;
    };
    rw->size = [](SDL_RWops* r) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(r->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* r, Sint64, int) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(r->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->close = [](SDL_RWops* r) -> int {
        SDL_FreeRW(r);
        return 0;
    };
    return IMG_SavePNG_RW(surface, rw, 1) == 0;
}

bool WritePng(SDL_Surface* surface, const std::string& path, std::string& error) {
    std::string png;
    if (!EncodePng(surface, png)) {
        error = std::string("cannot encode PNG for ") + Quoted(path) + ": " + SDL_GetError();
        return false;
    }
    if (!ReplaceFile(path, png, error)) {
        error = "cannot write PNG " + Quoted(path) + ": " + error;
        return false;
    }
    return true;
}
}  // namespace

bool Renderer::SavePng(const std::string& path, std::string* error) {
    std::string why;
    auto done = [&](bool ok) {
        if (!ok && error) *error = why;
        return ok;
    };
    auto fail = [&](const std::string& what) {
        why = what + " " + Quoted(path) + ": " + SDL_GetError();
        return done(false);
    };
    if (surface_) return done(WritePng(surface_, path, why));
    // A presented window's back buffer is undefined; draw the frame again to read it.
    Draw(world_);
    SDL_Surface* shot =
        SDL_CreateRGBSurfaceWithFormat(0, picture_.w, picture_.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) return fail("cannot make a surface for");
    bool ok = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                   shot->pitch) == 0;
    if (!ok) {
        SDL_FreeSurface(shot);
        return fail("cannot read the window back for");
    }
    ok = WritePng(shot, path, why);
    SDL_FreeSurface(shot);
    return done(ok);
}

}  // namespace hw
