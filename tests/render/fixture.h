// Small libraries built by hand: a root clip whose children each draw one thing, so a test
// can tint, type into or listen to exactly the clip it is about.
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"
#ifdef COURSE_TEST_FONT
#include <filesystem>
#include <stdexcept>

#include "bundle/reader.h"
#endif

namespace fixture {

inline engine::Placement at(float x, float y) {
    engine::Placement p;
    p.keys = {{1, engine::Pose{x, y}}};
    return p;
}

class Builder {
public:
    explicit Builder(int rootFrames = 1) {
        lib.rootSymbol = "root";
        engine::Symbol& root = lib.symbols["root"];
        root.name = "root";
        root.frameCount = rootFrames;
    }
    engine::Symbol& root() { return lib.symbols["root"]; }

    // A child clip `name` at (x, y) whose symbol holds the one drawing `drawing`.
    void child(const std::string& name, float x, float y, engine::Placement drawing) {
        engine::Symbol& s = lib.symbols[name];
        s.name = name;
        drawing.keys = {{1, engine::Pose{}}};
        s.placements.push_back(std::move(drawing));
        place(name, name, x, y);
    }
    void place(const std::string& instance, const std::string& symbol, float x, float y) {
        engine::Placement p = at(x, y);
        p.kind = engine::Placement::Kind::Child;
        p.name = instance;
        p.symbol = symbol;
        p.depth = int(root().placements.size());
        p.from = 1;
        p.to = root().frameCount;
        root().placements.push_back(std::move(p));
    }
    // A filled rectangle in local units.
    static engine::Placement rect(float w, float h, engine::Color fill) {
        engine::Placement p;
        p.kind = engine::Placement::Kind::Shape;
        p.shape.kind = engine::ShapeDef::Kind::Rect;
        p.shape.box = {0, 0, w, h};
        p.shape.fill = fill;
        return p;
    }
    // A text in the library's font (the first one) unless `font` names another.
    static engine::Placement text(std::string words, float w, float h, float size, std::string font = "") {
        engine::Placement p;
        p.kind = engine::Placement::Kind::Text;
        p.text.text = std::move(words);
        p.text.box = {0, 0, w, h};
        p.text.style.size = size;
        p.text.style.font = std::move(font);
        return p;
    }
#ifdef COURSE_TEST_FONT
    // The font every text of the library is drawn in, handed over as the bundle would.
    void addFont() {
        const std::filesystem::path file = COURSE_TEST_FONT;
        auto bytes = bundle::FolderReader(file.parent_path().string()).read(file.filename().string());
        if (!bytes) throw std::runtime_error("test font: " + bytes.problem().message());
        lib.fonts["body"] = {"body", "body.ttf", std::make_shared<const bundle::Bytes>(bytes.value())};
    }
#endif
    std::unique_ptr<engine::Library> finish() {
        if (auto linked = lib.link(); !linked) throw std::runtime_error("fixture library: " + linked.problem().message());
        return std::make_unique<engine::Library>(std::move(lib));
    }
    engine::Library lib;
};

// An engine started on a library, with no logic and no device behind it.
struct Started {
    explicit Started(const engine::Library& lib) : engine(lib, registry, services) { engine.start(); }
    engine::NullServices services;
    engine::LogicRegistry registry;
    engine::Engine engine;
};

}  // namespace fixture
