#include "engine/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/data/Fields.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/ui/FontCache.h"
#include "engine/ui/UiSystem.h"

namespace hw {

namespace {

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

}  // namespace

void Label::Describe(Fields& f) {
    f("text", text_);
    f("fontSize", fontSize_, Above(0, 400));
    f("color", color_);
    f("align", align_);
    f("valign", valign_);
    f("bold", bold_);
    f("outline", outline_, Range(0, 20));
    f("outlineColor", outlineColor_);
    f("shadow", shadow_);
    f("shadowColor", shadowColor_);
}

void Label::SetText(std::string_view text) {
    if (text == text_) return;
    text_.assign(text.data(), text.size());
    ++textVersion_;
}

void Label::LeaveSystems() {
    if (auto* ui = GetWorld().Get<UiSystem>()) {
        ui->DiscardTexture(texture_, textureGeneration_);
        texture_ = nullptr;
    }
    UiElement::LeaveSystems();
}

void Label::ReleaseRenderResources(UiSystem& ui) {
    if (texture_ && textureGeneration_ == ui.RendererGeneration()) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    hasPicture_ = false;
    builtOnce_ = false;
}

void Label::Prepare(Renderer& r, UiSystem& ui) {
    // A text that fades in is made ready too: its alpha only changes how it is copied.
    if (!Refresh(r, ui, false)) return;
    // Copied once as it will be drawn, and opaque as a fade ends.
    if (color_.a < 1) r.CopyOnce(texture_, {1, 1, 1, color_.a});
    r.CopyOnce(texture_, {1, 1, 1, 1});
}

bool Label::Refresh(Renderer& r, UiSystem& ui, bool drawing) {
    // A texture of an earlier renderer died with it.
    if (textureGeneration_ != ui.RendererGeneration()) {
        texture_ = nullptr;
        hasPicture_ = false;
        builtOnce_ = false;
        textureGeneration_ = ui.RendererGeneration();
    }
    if (text_.empty() || (drawing && color_.a <= 0)) return false;
    const float scale = r.PixelScale();
    if (!(scale > 0)) return false;
    Built key;
    key.version = textVersion_;
    key.r = Byte(color_.r);
    key.g = Byte(color_.g);
    key.b = Byte(color_.b);
    key.pixelSize = std::clamp(static_cast<int>(std::lround(fontSize_ * scale)), 1, 1000);
    key.outline = outline_ > 0 ? std::max(1, static_cast<int>(std::lround(outline_ * scale))) : 0;
    key.shadowX = static_cast<int>(std::lround(shadow_.x * scale));
    key.shadowY = static_cast<int>(std::lround(-shadow_.y * scale));  // pixels run downwards
    key.bold = bold_;
    key.align = align_;
    if (!builtOnce_ || !(key == built_)) {
        built_ = key;
        builtOnce_ = true;
        ++textureBuilds_;
        hasPicture_ = Build(r, key);
    }
    return texture_ && hasPicture_;
}

void Label::Draw(Renderer& r, UiSystem& ui) {
    if (!Refresh(r, ui, true)) return;
    const float scale = r.PixelScale();
    UiPlacement pl = Placement();
    const Rect& box = pl.rect;
    float toRefX = pl.scale.x / scale, toRefY = pl.scale.y / scale;
    const TextPicture& p = picture_;
    float cw = static_cast<float>(p.ContentW()) * toRefX;
    float ch = static_cast<float>(p.ContentH()) * toRefY;
    float cx = align_ == Align::Left    ? box.x
               : align_ == Align::Right ? box.x + box.w - cw
                                        : box.x + (box.w - cw) / 2;
    float cy = valign_ == VAlign::Bottom ? box.y
               : valign_ == VAlign::Top  ? box.y + box.h - ch
                                         : box.y + (box.h - ch) / 2;
    const int tw = p.Width(), th = p.Height();
    // The picture's top-left pixel sits ContentX/ContentY pixels before the text.
    float w = static_cast<float>(tw) * toRefX, h = static_cast<float>(th) * toRefY;
    float x = cx - static_cast<float>(p.ContentX()) * toRefX;
    float top = cy + ch + static_cast<float>(p.ContentY()) * toRefY;
    SDL_FRect d = r.ReferenceToPixels({x, top - h, w, h});
    if (pl.scale.x == 1 && pl.scale.y == 1) {
        // One texel per pixel: on whole pixels the text stays crisp.
        d.x = std::round(d.x);
        d.y = std::round(d.y);
        d.w = static_cast<float>(tw);
        d.h = static_cast<float>(th);
    }
    SDL_SetTextureAlphaMod(texture_, Byte(color_.a));
    const SDL_Rect used{0, 0, tw, th};
    SDL_RenderCopyF(r.Sdl(), texture_, &used, &d);
}

bool Label::Build(Renderer& r, const Built& key) {
    World& world = GetWorld();
    TextStyle style;
    style.bold = key.bold;
    style.pixelSize = key.pixelSize;
    style.outline = key.outline;
    style.shadowX = key.shadowX;
    style.shadowY = key.shadowY;
    style.fill = {key.r, key.g, key.b, 255};
    style.edge = {Byte(outlineColor_.r), Byte(outlineColor_.g), Byte(outlineColor_.b),
                  Byte(outlineColor_.a)};
    style.shadow = {Byte(shadowColor_.r), Byte(shadowColor_.g), Byte(shadowColor_.b),
                    Byte(shadowColor_.a)};
    style.align = key.align;
    // Looked up once: finding it in the asset store builds a key on the heap.
    if (!fonts_) fonts_ = &FontCache::Of(world);
    if (!picture_.Compose(*fonts_, world.GetLog(), text_, style)) return false;

    // The picture and the transparent column and row past it. The texture only grows,
    // so a number that changes every hit refills the one it has; it grows by whole
    // steps, so a count gaining a figure mostly still fits.
    const int w = picture_.Width() + 1, h = picture_.Height() + 1;
    if (!texture_ || w > textureW_ || h > textureH_) {
        if (texture_) SDL_DestroyTexture(texture_);
        constexpr int kStep = 64;
        textureW_ = std::max((w + kStep - 1) / kStep * kStep, textureW_);
        textureH_ = std::max(h, textureH_);
        texture_ = SDL_CreateTexture(r.Sdl(), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, textureW_, textureH_);
        if (!texture_) {
            textureW_ = textureH_ = 0;
            return false;
        }
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    }
    const SDL_Rect area{0, 0, w, h};
    return SDL_UpdateTexture(texture_, &area, picture_.Pixels(), picture_.Pitch() * 4) == 0;
}

}  // namespace hw
