// Contact sheet for the game's SVG sprites: every file is rasterised with the same loader and
// size rule the game uses (viewBox size times a scale), then placed on a checkerboard so that
// transparent edges, margins and facing can be judged at a glance.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kGap = 10;  // space between cells, also room for the frame marks
constexpr int kMaxRowWidth = 1600;
constexpr int kCheck = 8;  // checkerboard square size in pixels

struct Size {
    double w = 0.0;
    double h = 0.0;
};

struct Cell {
    std::string name;
    SDL_Surface* surface = nullptr;
    int x = 0;
    int y = 0;
};

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The sprites always carry a viewBox; its width and height are the size the game asks for
// (times its own scale), so that is what is read here. Width/height attributes are a fallback.
std::optional<Size> ViewBoxSize(const std::string& text) {
    const auto pos = text.find("viewBox=\"");
    if (pos != std::string::npos) {
        std::istringstream ss(text.substr(pos + 9, 80));
        double x = 0, y = 0, w = 0, h = 0;
        ss >> x >> y >> w >> h;
        if (ss && w > 0 && h > 0) return Size{w, h};
    }
    auto attr = [&text](const std::string& key) -> double {
        const auto p = text.find(" " + key + "=\"");
        if (p == std::string::npos) return 0.0;
        return std::atof(text.c_str() + p + key.size() + 3);
    };
    const double w = attr("width");
    const double h = attr("height");
    if (w > 0 && h > 0) return Size{w, h};
    return std::nullopt;
}

SDL_Surface* Rasterise(const std::string& text, const Size& size, double scale) {
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return nullptr;
    const int w = std::max(1, static_cast<int>(std::lround(size.w * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(size.h * scale)));
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (rw == nullptr) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return s;
}

void FillRect(SDL_Surface* dst, int x, int y, int w, int h, Uint32 colour) {
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(dst, &r, colour);
}

// Small corner marks just outside a cell show where the sprite's box ends, so a sprite
// meant to fill its box edge to edge can be told from one with a margin.
void FrameMarks(SDL_Surface* dst, const Cell& c, Uint32 colour) {
    const int w = c.surface->w;
    const int h = c.surface->h;
    const int len = std::min({6, w, h});
    const int x0 = c.x - 2;
    const int y0 = c.y - 2;
    const int x1 = c.x + w + 1;
    const int y1 = c.y + h + 1;
    FillRect(dst, x0, y0, len, 1, colour);
    FillRect(dst, x0, y0, 1, len, colour);
    FillRect(dst, x1 - len + 1, y0, len, 1, colour);
    FillRect(dst, x1, y0, 1, len, colour);
    FillRect(dst, x0, y1, len, 1, colour);
    FillRect(dst, x0, y1 - len + 1, 1, len, colour);
    FillRect(dst, x1 - len + 1, y1, len, 1, colour);
    FillRect(dst, x1, y1 - len + 1, 1, len, colour);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: hw_svgsheet <sprites dir> <out.png> [scale] [name filter]\n"
                 "  scale: pixels per viewBox unit (default 1.0)\n"
                 "  name filter: only files whose name contains this text\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) return Usage();
    const std::filesystem::path dir = argv[1];
    const std::string out = argv[2];
    double scale = 1.0;
    if (argc >= 4) {
        char* end = nullptr;
        scale = std::strtod(argv[3], &end);
        if (end == argv[3] || *end != '\0' || !(scale > 0.0) || scale > 20.0) {
            std::fprintf(stderr, "bad scale '%s'\n", argv[3]);
            return Usage();
        }
    }
    const std::string filter = argc >= 5 ? argv[4] : "";

    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        std::fprintf(stderr, "not a directory: %s\n", dir.c_str());
        return 1;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".svg") continue;
        if (!filter.empty() && entry.path().filename().string().find(filter) == std::string::npos)
            continue;
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no .svg files in %s\n", dir.c_str());
        return 1;
    }

    // No window is ever opened; surfaces are enough, so the dummy driver works headless.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(0) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }

    int failures = 0;
    std::vector<Cell> cells;
    for (const auto& path : files) {
        const auto text = ReadFile(path);
        if (!text) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            ++failures;
            continue;
        }
        const auto size = ViewBoxSize(*text);
        if (!size) {
            std::fprintf(stderr, "no viewBox in %s\n", path.c_str());
            ++failures;
            continue;
        }
        SDL_Surface* s = Rasterise(*text, *size, scale);
        if (s == nullptr) {
            std::fprintf(stderr, "cannot rasterise %s: %s\n", path.c_str(), IMG_GetError());
            ++failures;
            continue;
        }
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
        cells.push_back(Cell{path.filename().string(), s});
    }

    // Shelf layout in name order: sprites of one family stay next to each other.
    int x = kGap;
    int y = kGap;
    int rowH = 0;
    int sheetW = 0;
    for (auto& c : cells) {
        if (x > kGap && x + c.surface->w + kGap > kMaxRowWidth) {
            x = kGap;
            y += rowH + kGap;
            rowH = 0;
        }
        c.x = x;
        c.y = y;
        x += c.surface->w + kGap;
        rowH = std::max(rowH, c.surface->h);
        sheetW = std::max(sheetW, x);
    }
    const int sheetH = y + rowH + kGap;

    int rc = failures == 0 ? 0 : 1;
    if (cells.empty()) {
        SDL_Quit();
        return 1;
    }
    SDL_Surface* sheet =
        SDL_CreateRGBSurfaceWithFormat(0, sheetW, sheetH, 32, SDL_PIXELFORMAT_RGBA32);
    if (sheet == nullptr) {
        std::fprintf(stderr, "cannot create sheet: %s\n", SDL_GetError());
        rc = 1;
    } else {
        const Uint32 light = SDL_MapRGBA(sheet->format, 200, 200, 200, 255);
        const Uint32 dark = SDL_MapRGBA(sheet->format, 150, 150, 150, 255);
        const Uint32 mark = SDL_MapRGBA(sheet->format, 230, 0, 160, 255);
        for (int cy = 0; cy < sheetH; cy += kCheck) {
            for (int cx = 0; cx < sheetW; cx += kCheck) {
                const bool odd = ((cx / kCheck) + (cy / kCheck)) % 2 != 0;
                FillRect(sheet, cx, cy, kCheck, kCheck, odd ? dark : light);
            }
        }
        for (const auto& c : cells) {
            SDL_Rect dst{c.x, c.y, c.surface->w, c.surface->h};
            SDL_BlitSurface(c.surface, nullptr, sheet, &dst);
            FrameMarks(sheet, c, mark);
            std::printf("%-32s %4dx%-4d at %d,%d\n", c.name.c_str(), c.surface->w, c.surface->h,
                        c.x, c.y);
        }
        if (IMG_SavePNG(sheet, out.c_str()) != 0) {
            std::fprintf(stderr, "cannot save %s: %s\n", out.c_str(), IMG_GetError());
            rc = 1;
        }
        SDL_FreeSurface(sheet);
    }
    for (auto& c : cells) SDL_FreeSurface(c.surface);
    SDL_Quit();
    return rc;
}
