#include "engine/ui/Image.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/data/Fields.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/World.h"

namespace hw {

namespace {
uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}
constexpr float kTau = 6.2831853f;

// The raster a picture drawn over d (output pixels) is made at.
void RasterSizeOf(const SDL_FRect& d, int& w, int& h) {
    w = std::max(1, static_cast<int>(std::lround(d.w)));
    h = std::max(1, static_cast<int>(std::lround(d.h)));
}
}  // namespace

void Image::Describe(Fields& f) {
    f("sprite", sprite_);
    f("color", color_);
    f("fillAmount", fillAmount_, Range(0, 1));
    f("fillMethod", fillMethod_);
    f("preserveAspect", preserveAspect_);
    f("blockPointer", blockPointer_);
}

void Image::OnLoaded() {
    if (auto* r = GetWorld().Get<Renderer>()) r->PrepareSoon();
}

void Image::Prepare(Renderer& r, float scale) const {
    if (!sprite_) return;
    Rect pic = PictureRect();
    pic.w *= scale;
    pic.h *= scale;
    if (!(pic.w > 0 && pic.h > 0)) return;
    int w = 0, h = 0;
    RasterSizeOf(r.ReferenceToPixels(pic), w, h);
    // An image that fades in is drawn with its colour when it shows.
    Color tint = color_;
    if (tint.a <= 0) tint.a = 1;
    r.PrepareTexture(*sprite_, w, h, tint);
}

void Image::SetFillAmount(float amount) {
    fillAmount_ = std::isnan(amount) ? 0 : Clamp01(amount);
}

Rect Image::PictureRect() const {
    Rect r = ScreenRect();
    if (!preserveAspect_ || !sprite_) return r;
    Vec2 native = sprite_->NativePixels();
    if (!(native.x > 0 && native.y > 0) || !(r.w > 0 && r.h > 0)) return r;
    float s = std::min(r.w / native.x, r.h / native.y);
    float w = native.x * s, h = native.y * s;
    return {r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
}

int Image::RadialFan(const Rect& r, float amount, Vec2* out) {
    amount = std::isnan(amount) ? 0 : Clamp01(amount);
    Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    float hw = r.w / 2, hh = r.h / 2;
    // Where the ray at angle a (clockwise from straight up) leaves the rect.
    auto rim = [&](float a) {
        float dx = std::sin(a), dy = std::cos(a);
        float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
        float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
        float t = std::min(tx, ty);
        return Vec2{c.x + dx * t, c.y + dy * t};
    };
    int n = 0;
    out[n++] = c;
    out[n++] = {c.x, c.y + hh};
    float end = amount * kTau;
    float corner = std::atan2(hw, hh);  // angle of the top-right corner
    const float corners[4] = {corner, kTau / 2 - corner, kTau / 2 + corner, kTau - corner};
    const Vec2 points[4] = {
        {c.x + hw, c.y + hh}, {c.x + hw, c.y - hh}, {c.x - hw, c.y - hh}, {c.x - hw, c.y + hh}};
    for (int i = 0; i < 4; ++i)
        if (corners[i] < end) out[n++] = points[i];
    out[n++] = amount >= 1 ? Vec2{c.x, c.y + hh} : rim(end);
    return n;
}

void Image::Draw(Renderer& r, UiSystem&) {
    if (color_.a <= 0) return;
    bool radial = fillMethod_ == FillMethod::Radial360;
    if (radial && fillAmount_ <= 0) return;
    Rect pic = PictureRect();
    if (!(pic.w > 0 && pic.h > 0)) return;
    SDL_Renderer* sdl = r.Sdl();
    SDL_FRect d = r.ReferenceToPixels(pic);
    SDL_Texture* tex = nullptr;
    int pw = 0, ph = 0;
    if (sprite_) {
        RasterSizeOf(d, pw, ph);
        tex = r.SpriteTexture(*sprite_, pw, ph);
        if (!tex) return;
    }
    SDL_Color tint{Byte(color_.r), Byte(color_.g), Byte(color_.b), Byte(color_.a)};

    if (radial && fillAmount_ < 1) {
        Vec2 fan[kMaxFanPoints];
        int n = RadialFan(pic, fillAmount_, fan);
        SDL_Vertex v[kMaxFanPoints];
        for (int i = 0; i < n; ++i) {
            // Texture coordinates run from the picture's top-left corner.
            float u = (fan[i].x - pic.x) / pic.w, t = (pic.y + pic.h - fan[i].y) / pic.h;
            v[i].position = {d.x + u * d.w, d.y + t * d.h};
            v[i].color = tint;
            v[i].tex_coord = {u, t};
        }
        int indices[3 * (kMaxFanPoints - 2)];
        int count = 0;
        for (int i = 1; i + 1 < n; ++i) {
            indices[count++] = 0;
            indices[count++] = i;
            indices[count++] = i + 1;
        }
        if (tex)
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        else
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(sdl, tex, v, n, indices, count);
        return;
    }
    if (tex) {
        // The texture is the renderer's shared raster: tint it for this draw only.
        SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(tex, tint.a);
        // SDL's software renderer cuts the size to whole pixels, which would squeeze
        // the raster by a pixel (dropping a row or column) whenever the exact size
        // rounds up: there the raster is copied one to one.
        if (r.Software()) {
            d.w = static_cast<float>(pw);
            d.h = static_cast<float>(ph);
        }
        SDL_RenderCopyF(sdl, tex, nullptr, &d);
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        return;
    }
    Renderer::Fill(sdl, d, tint);
}

}  // namespace hw
