// Pictures rasterised and packed into atlases (with their smaller levels), and the application's
// icons.
//
//   Raster, rasterise        one picture drawn at its size
//   shelfPack                pictures on shelves of pages of one width
//   smallestPacking          the page width whose cropped pages take the fewest pixels
//   writeIcons               the icon in every size
//   buildAtlases             every picture rasterised, grouped, packed and written with its levels
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "art.h"
#include "stb_image_write.h"

namespace fs = std::filesystem;

namespace coursec {

namespace {

struct Raster {
    std::string id, group;
    bool drawnSmaller = true;
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
};

// At the size the SVG declares, or `size` x `size` pixels when that is given.
bool rasterise(const Picture& p, Raster& r, std::string& why, int size = 0) {
    GError* err = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(p.svg.data()), p.svg.size(), &err);
    if (!handle) { why = err ? err->message : "unreadable SVG"; if (err) g_error_free(err); return false; }
    gdouble w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w <= 0 || h <= 0) {
        why = "the SVG declares no width and height";
        g_object_unref(handle);
        return false;
    }
    r.w = size > 0 ? size : int(std::ceil(w));
    r.h = size > 0 ? size : int(std::ceil(h));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.w, r.h);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, double(r.w), double(r.h)};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &err);
    if (!ok) { why = err ? err->message : "cannot render"; if (err) g_error_free(err); }
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    r.rgba.resize(size_t(r.w) * r.h * 4);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            const unsigned char* px = data + y * stride + x * 4;  // BGRA, premultiplied
            unsigned a = px[3];
            unsigned char* o = &r.rgba[(size_t(y) * r.w + x) * 4];
            auto un = [&](unsigned c) { return a ? static_cast<unsigned char>(std::min(255u, (c * 255 + a / 2) / a)) : 0; };
            o[0] = un(px[2]); o[1] = un(px[1]); o[2] = un(px[0]); o[3] = static_cast<unsigned char>(a);
        }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    r.id = p.id;
    return ok;
}

// Shelf packing with a 2-pixel gutter between pictures, so the smaller levels do not bleed from
// one into the next. The page's edges need none: texture lookups stop at the edge.
constexpr int kGutter = 2;

struct Page {
    int w = 0, h = 0, levels = 1;
    std::vector<unsigned char> rgba;
};
struct Placed {
    const Raster* raster = nullptr;
    int page = 0, x = 0, y = 0;
};
struct Shelves {
    std::vector<Placed> placed;
    std::vector<std::pair<int, int>> used;  // per page: the width and height its pictures reach
};

// Pictures (tallest first) on shelves of pages `width` wide and up to `height` high.
Shelves shelfPack(const std::vector<Raster*>& pictures, int width, int height) {
    Shelves out;
    int x = 0, y = 0, shelf = 0;
    out.used.push_back({0, 0});
    for (const Raster* r : pictures) {
        if (x > 0 && x + r->w > width) { x = 0; y += shelf + kGutter; shelf = 0; }
        if (y > 0 && y + r->h > height) {
            out.used.push_back({0, 0});
            x = 0, y = 0, shelf = 0;
        }
        out.placed.push_back({r, int(out.used.size()) - 1, x, y});
        auto& [usedW, usedH] = out.used.back();
        usedW = std::max(usedW, x + r->w);
        usedH = std::max(usedH, y + r->h);
        x += r->w + kGutter;
        shelf = std::max(shelf, r->h);
    }
    return out;
}

// The shelf width, of the powers of two up to `largest`, whose cropped pages take the fewest
// pixels: a small group gets a small page rather than a strip of a large one.
Shelves smallestPacking(const std::vector<Raster*>& pictures, int largest, const std::function<int(int)>& cropped) {
    int widest = 0;
    for (const Raster* r : pictures) widest = std::max(widest, r->w);
    // Of two that take as many pixels, the squarer.
    auto longestSide = [&](const Shelves& s) {
        int side = 0;
        for (const auto& [w, h] : s.used) side = std::max({side, cropped(w), cropped(h)});
        return side;
    };
    Shelves best;
    size_t bestPixels = 0;
    for (int width = cropped(1); width <= largest; width *= 2) {
        if (width < widest) continue;
        Shelves packed = shelfPack(pictures, width, largest);
        size_t pixels = 0;
        for (const auto& [w, h] : packed.used) pixels += size_t(cropped(w)) * size_t(cropped(h));
        if (best.placed.empty() || pixels < bestPixels || (pixels == bestPixels && longestSide(packed) < longestSide(best)))
            best = std::move(packed), bestPixels = pixels;
    }
    return best;
}

}  // namespace

bool writeIcons(const std::string& svgFile, const std::string& folder, Problems& problems) {
    std::ifstream in(svgFile);
    if (!in) {
        problems.push_back({.file = svgFile, .what = "the application icon is missing"});
        return false;
    }
    std::stringstream svg;
    svg << in.rdbuf();
    std::filesystem::create_directories(folder);
    for (int size : kIconSizes) {
        Raster r;
        std::string why;
        if (!rasterise({"icon", svg.str(), svgFile}, r, why, size)) {
            problems.push_back({.file = svgFile, .what = why});
            return false;
        }
        const std::string file = folder + "/" + std::to_string(size) + ".png";
        if (!stbi_write_png(file.c_str(), size, size, 4, r.rgba.data(), size * 4)) {
            problems.push_back({.what = "cannot write " + file});
            return false;
        }
    }
    return true;
}

ArtResult buildAtlases(const std::vector<Picture>& pictures, const std::string& bundleFolder, int atlasSize,
                       const std::function<void(const char*, size_t, size_t)>& progress) {
    auto report = [&](const char* what, size_t done, size_t total) {
        if (progress) progress(what, done, total);
    };
    ArtResult res;
    std::vector<Raster> rasters(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        rasters[i].group = pictures[i].group;
        rasters[i].drawnSmaller = pictures[i].drawnSmaller;
    }
    std::vector<std::string> why(pictures.size());
    std::vector<char> ok(pictures.size(), 0);
    // One picture after another: librsvg and cairo share state that is not safe across threads.
    for (size_t i = 0; i < pictures.size(); ++i) {
        ok[i] = rasterise(pictures[i], rasters[i], why[i]);
        report("pictures drawn", i + 1, pictures.size());
    }
    std::vector<Raster*> order;
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (!ok[i]) { res.problems.push_back({.file = pictures[i].origin, .what = why[i]}); continue; }
        if (rasters[i].w > atlasSize || rasters[i].h > atlasSize) { res.problems.push_back({.file = pictures[i].origin, .what = "larger than an atlas"}); continue; }
        order.push_back(&rasters[i]);
    }
    // Each group on pages of its own, the groups in the order of their names.
    std::map<std::string, std::vector<Raster*>> groups;
    for (Raster* r : order) groups[r->group].push_back(r);

    fs::create_directories(fs::path(bundleFolder) / "art");
    std::vector<Page> pages;
    for (auto& [group, members] : groups) {
        std::stable_sort(members.begin(), members.end(), [](const Raster* a, const Raster* b) { return a->h > b->h; });
        const bool mipmapped = std::any_of(members.begin(), members.end(), [](const Raster* r) { return r->drawnSmaller; });
        const int levels = mipmapped ? 4 : 1;
        // A mipmapped page is cropped to the power of two that holds what it uses (so that it
        // keeps its levels in OpenGL ES 2.0), and never below the size of the smallest level.
        auto cropped = [&](int used) {
            if (!mipmapped) return used;
            int size = 1 << (levels - 1);
            while (size < used && size < atlasSize) size *= 2;
            return size;
        };
        const Shelves packed = smallestPacking(members, atlasSize, cropped);
        const size_t first = pages.size();
        for (const auto& [usedW, usedH] : packed.used) {
            const int w = cropped(usedW), h = cropped(usedH);
            pages.push_back({w, h, levels, std::vector<unsigned char>(size_t(w) * size_t(h) * 4, 0)});
        }
        for (const Placed& p : packed.placed) {
            Page& page = pages[first + size_t(p.page)];
            for (int row = 0; row < p.raster->h; ++row)
                std::copy_n(&p.raster->rgba[size_t(row) * p.raster->w * 4], size_t(p.raster->w) * 4,
                            &page.rgba[(size_t(p.y + row) * size_t(page.w) + size_t(p.x)) * 4]);
            res.bitmaps[p.raster->id] = {int(first) + p.page, p.x, p.y, p.raster->w, p.raster->h};
        }
    }

    for (size_t i = 0; i < pages.size(); ++i) {
        std::string rel = "art/atlas" + std::to_string(i) + ".png";
        const int pageW = pages[i].w, pageH = pages[i].h, levels = pages[i].levels;
        std::vector<unsigned char> level = std::move(pages[i].rgba);
        int w = pageW, h = pageH;
        for (int l = 0; l < levels; ++l) {
            // Level l of "art/atlas0.png" is "art/atlas0.l.png".
            std::string file = (fs::path(bundleFolder) / rel).string();
            if (l) file = file.substr(0, file.size() - 4) + "." + std::to_string(l) + ".png";
            if (!stbi_write_png(file.c_str(), w, h, 4, level.data(), w * 4)) res.problems.push_back({.what = "cannot write " + file});
            if (l + 1 == levels) break;
            // Next level: 2x2 box filter on premultiplied colour, so edges do not darken.
            const int halfW = w / 2, halfH = h / 2;
            std::vector<unsigned char> next(size_t(halfW) * halfH * 4);
            for (int yy = 0; yy < halfH; ++yy)
                for (int xx = 0; xx < halfW; ++xx) {
                    unsigned sum[4] = {0, 0, 0, 0};
                    for (int k = 0; k < 4; ++k) {
                        const unsigned char* px = &level[(size_t(2 * yy + k / 2) * w + 2 * xx + k % 2) * 4];
                        for (int c = 0; c < 3; ++c) sum[c] += px[c] * px[3];
                        sum[3] += px[3];
                    }
                    unsigned char* o = &next[(size_t(yy) * halfW + xx) * 4];
                    for (int c = 0; c < 3; ++c) o[c] = static_cast<unsigned char>(sum[3] ? (sum[c] + sum[3] / 2) / sum[3] : 0);
                    o[3] = static_cast<unsigned char>((sum[3] + 2) / 4);
                }
            level.swap(next);
            w = halfW;
            h = halfH;
        }
        res.atlases.push_back({rel, pageW, pageH, levels});
        report("atlases packed", i + 1, pages.size());
    }
    return res;
}

}  // namespace coursec
