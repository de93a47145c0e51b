// hw_icon: rasterises the game's SVG icon to a square PNG of the given size with the same
// SVG loader the game uses, so the desktop's icon, the window's and the page's are one picture.
// Usage: hw_icon ICON.svg SIZE OUT.png [#RRGGBB]
// With a colour, the icon is maskable: the launcher may cut it to any shape inside the
// circle of four fifths of its width, so the picture is drawn small enough for its rounded
// square to keep inside that circle, on the colour.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The share of the side the picture takes in a maskable icon. Its rounded square (corners of
// a fifth of its side) reaches (1/2 - 1/5) * sqrt 2 + 1/5 = 0.62 of its side from the centre;
// the safe circle's radius is 0.4 of the icon's side: 0.4 / 0.62 = 0.645.
constexpr double kMaskableShare = 0.64;

bool ParseColour(const char* text, SDL_Color& c) {
    unsigned r = 0, g = 0, b = 0;
    if (std::strlen(text) != 7 || std::sscanf(text, "#%2x%2x%2x", &r, &g, &b) != 3) return false;
    c = SDL_Color{static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), 255};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: hw_icon ICON.svg SIZE OUT.png [#RRGGBB]\n");
        return 2;
    }
    const int size = std::atoi(argv[2]);
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "hw_icon: SIZE must be 16 to 1024 pixels, got %s\n", argv[2]);
        return 2;
    }
    SDL_Color background{};
    const bool maskable = argc == 5;
    if (maskable && !ParseColour(argv[4], background)) {
        std::fprintf(stderr, "hw_icon: the background must be a colour as #RRGGBB, got %s\n", argv[4]);
        return 2;
    }
    SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
    if (!in) {
        std::fprintf(stderr, "hw_icon: %s: %s\n", argv[1], SDL_GetError());
        return 2;
    }
    const int drawn = maskable ? static_cast<int>(std::lround(size * kMaskableShare)) : size;
    SDL_Surface* icon = IMG_LoadSizedSVG_RW(in, drawn, drawn);
    SDL_RWclose(in);
    if (!icon || icon->w != drawn || icon->h != drawn) {
        std::fprintf(stderr, "hw_icon: %s: not a square SVG picture (%s)\n", argv[1],
                     icon ? "wrong size" : IMG_GetError());
        if (icon) SDL_FreeSurface(icon);
        return 1;
    }
    if (maskable) {
        SDL_Surface* full = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!full) {
            std::fprintf(stderr, "hw_icon: %s\n", SDL_GetError());
            SDL_FreeSurface(icon);
            return 1;
        }
        SDL_FillRect(full, nullptr, SDL_MapRGBA(full->format, background.r, background.g, background.b, 255));
        SDL_SetSurfaceBlendMode(icon, SDL_BLENDMODE_BLEND);
        SDL_Rect at{(size - drawn) / 2, (size - drawn) / 2, drawn, drawn};
        SDL_BlitSurface(icon, nullptr, full, &at);
        SDL_FreeSurface(icon);
        icon = full;
    }
    const int saved = IMG_SavePNG(icon, argv[3]);
    SDL_FreeSurface(icon);
    if (saved != 0) {
        std::fprintf(stderr, "hw_icon: %s: %s\n", argv[3], IMG_GetError());
        return 1;
    }
    return 0;
}
