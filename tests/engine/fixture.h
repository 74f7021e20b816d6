// A small builder for engine tests: symbols are made by hand in an engine::Library, frame
// actions are plain lambdas, and every frame entry of a scripted clip is written to a log.
//
//   Fixture f;
//   f.symbol("root");
//   f.symbol("T", 5).labels = {{"two", 2}};
//   f.child("root", "t", "T");
//   f.action("T", 3, [](engine::Clip& c) { c.stop(); });
//   f.start();
//   f.at("t")->gotoAndPlay(3);   // log: "t:3"
//
// A symbol gets the scripted logic as soon as any action is given for it, or when track() is
// called; its clips then log "<instance name>:<frame>" at each frame they enter, before the
// frame's action runs. The root clip logs as "root".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace fixture {

using Action = std::function<void(engine::Clip&)>;

struct Fixture;

class ScriptLogic : public engine::ClipLogic {
public:
    ScriptLogic(engine::Clip& clip, Fixture& f) : ClipLogic(clip), f_(&f) {}
    void enterFrame(int frame) override;

private:
    Fixture* f_;
};

struct Fixture {
    engine::Library lib;
    engine::LogicRegistry registry;
    engine::NullServices services;
    std::vector<std::string> log;
    std::map<std::string, std::map<int, Action>> actions;  // symbol -> frame -> action
    std::unique_ptr<engine::Engine> engine;
    int nextDepth = 1;

    engine::Symbol& symbol(const std::string& name, int frames = 1) {
        engine::Symbol& s = lib.symbols[name];
        s.name = name;
        s.frameCount = frames;
        return s;
    }

    // Places an instance of `sym` in `parent` on frames from..to (to = 0: to the last frame).
    // Later placements draw above earlier ones.
    engine::Placement& child(const std::string& parent, const std::string& name, const std::string& sym,
                             int from = 1, int to = 0, engine::Point at = {}) {
        engine::Symbol& p = lib.symbols.at(parent);
        engine::Placement pl;
        pl.kind = engine::Placement::Kind::Child;
        pl.name = name;
        pl.symbol = sym;
        pl.from = from;
        pl.to = to ? to : p.frameCount;
        pl.depth = nextDepth++;
        pl.keys = {{pl.from, engine::Pose{at.x, at.y}}};
        p.placements.push_back(pl);
        return p.placements.back();
    }

    // A filled rectangle drawn by `sym` on frames from..to: something to hit.
    void rect(const std::string& sym, engine::Rect box, int from = 1, int to = 0) {
        engine::Symbol& s = lib.symbols.at(sym);
        engine::Placement pl;
        pl.kind = engine::Placement::Kind::Shape;
        pl.shape.box = box;
        pl.shape.fill = {255, 255, 255, 255};
        pl.from = from;
        pl.to = to ? to : s.frameCount;
        pl.depth = nextDepth++;
        pl.keys = {{pl.from, engine::Pose{}}};
        s.placements.push_back(pl);
    }

    // Lays `source` on frame `frame` of `sym`.
    void sound(const std::string& sym, const std::string& id, std::shared_ptr<engine::SoundSource> source,
               int frame = 1) {
        lib.sounds[id] = engine::SoundAsset{id, id + ".wav", std::move(source)};
        lib.symbols.at(sym).sounds.push_back({id, frame, nullptr});
    }

    void track(const std::string& sym) { bind(sym); }
    void action(const std::string& sym, int frame, Action a) {
        bind(sym);
        actions[sym][frame] = std::move(a);
    }

    engine::Engine& start(const std::string& root = "root") {
        lib.rootSymbol = root;
        if (auto linked = lib.link(); !linked) throw std::runtime_error(linked.problem().message());
        engine = std::make_unique<engine::Engine>(lib, registry, services);
        engine->start();
        return *engine;
    }

    engine::Clip* at(std::string_view path) const { return engine->find(path); }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) engine->tick();
    }
    // Design-space pointer helpers.
    void moveTo(engine::Point p) { engine->pointerMove(p); }
    void clickAt(engine::Point p) {
        engine->pointerMove(p);
        engine->pointerDown();
        engine->pointerUp();
    }

private:
    void bind(const std::string& sym) {
        if (registry.has(sym)) return;
        registry.add(sym, [this](engine::Clip& c) { return std::make_unique<ScriptLogic>(c, *this); });
    }
};

inline void ScriptLogic::enterFrame(int frame) {
    const std::string& name = clip().parent() ? clip().name() : std::string("root");
    f_->log.push_back(name + ":" + std::to_string(frame));
    auto sym = f_->actions.find(clip().symbol().name);
    if (sym == f_->actions.end()) return;
    auto act = sym->second.find(frame);
    if (act != sym->second.end()) act->second(clip());
}

// A mono sound whose sample n has the value n, so that mixed output tells its position.
inline std::shared_ptr<engine::PcmSource> rampSound(int frames, float offset = 0) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) s[size_t(i)] = offset + float(i);
    return std::make_shared<engine::PcmSource>(std::move(s), 1);
}

// Where frame `frame` of a clip lies in a sound laid on frame `soundFrame`, at 24 frames a second.
inline int64_t framePosition(int frame, int soundFrame = 1) {
    return int64_t(frame - soundFrame) * engine::kSampleRate / 24;
}

}  // namespace fixture
