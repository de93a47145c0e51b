// A text on the canvas. Drawn at the real output pixel size so it stays sharp; the
// picture is composed again only when the text, its colour or the output scale
// changes, into memory and a texture the label keeps. "\n" starts a new line
// ("SCORE\n250").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/Math.h"
#include "engine/ui/TextPicture.h"
#include "engine/ui/UiElement.h"

struct SDL_Texture;

namespace hw {

template <class E>
struct EnumNames;
class FontCache;

class Label : public UiElement {
  public:
    static constexpr const char* kTypeName = "Label";
    using Align = TextAlign;
    enum class VAlign { Top, Middle, Bottom };

    void Describe(Fields& f) override;
    void LeaveSystems() override;

    // Does nothing for the same text; never allocates when the new text fits
    // the capacity the label already has (number texts change every hit).
    void SetText(std::string_view text);
    const std::string& Text() const { return text_; }
    // Changes on every SetText that changed the text.
    uint32_t TextVersion() const { return textVersion_; }

    Color GetColor() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float FontSize() const { return fontSize_; }
    void SetFontSize(float px) { fontSize_ = px; }
    Align GetAlign() const { return align_; }
    void SetAlign(Align a) { align_ = a; }
    VAlign GetVAlign() const { return valign_; }
    void SetVAlign(VAlign a) { valign_ = a; }

    void Draw(Renderer& r, UiSystem& ui) override;
    // Builds the picture and texture the next draw would, shown or not, so that a
    // board's texts appear without opening fonts or making textures in play.
    void Prepare(Renderer& r, UiSystem& ui);
    void ReleaseRenderResources(UiSystem& ui) override;
    // The texture drawn last, for tests: nullptr before the first draw or without a font.
    // It is kept at the largest picture so far, and refilled when the text changes.
    SDL_Texture* Texture() const { return texture_; }
    // The picture drawn from the texture's top-left corner.
    const TextPicture& Picture() const { return picture_; }
    // How often the text was rendered into the texture.
    uint32_t TextureBuilds() const { return textureBuilds_; }

  private:
    struct Built {
        uint32_t version = 0;
        uint8_t r = 0, g = 0, b = 0;
        int pixelSize = 0, outline = 0, shadowX = 0, shadowY = 0;
        bool bold = true;
        Align align = Align::Center;
        friend bool operator==(const Built&, const Built&) = default;
    };
    // Rebuilds what changed since the last build; false when there is nothing to draw.
    bool Refresh(Renderer& r, UiSystem& ui, bool drawing);
    bool Build(Renderer& r, const Built& key);

    std::string text_;
    uint32_t textVersion_ = 1;
    float fontSize_ = 24;
    Color color_{1, 1, 1, 1};
    Align align_ = Align::Center;
    VAlign valign_ = VAlign::Middle;
    bool bold_ = true;
    float outline_ = 0;
    Vec2 shadow_{};
    Color outlineColor_{0.08f, 0.1f, 0.17f, 1};
    Color shadowColor_{0, 0, 0, 0.5f};

    FontCache* fonts_ = nullptr;  // the world's, which outlives its labels
    TextPicture picture_;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    bool hasPicture_ = false;  // the texture holds the picture
    int textureGeneration_ = -1;
    Built built_;
    bool builtOnce_ = false;
    uint32_t textureBuilds_ = 0;
};

template <>
struct EnumNames<Label::Align> {
    static constexpr std::pair<const char*, Label::Align> values[] = {
        {"left", Label::Align::Left},
        {"center", Label::Align::Center},
        {"right", Label::Align::Right}};
};
template <>
struct EnumNames<Label::VAlign> {
    static constexpr std::pair<const char*, Label::VAlign> values[] = {
        {"top", Label::VAlign::Top},
        {"middle", Label::VAlign::Middle},
        {"bottom", Label::VAlign::Bottom}};
};

}  // namespace hw
