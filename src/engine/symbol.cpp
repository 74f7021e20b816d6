#include "symbol.h"

#include <algorithm>

namespace engine {

Pose Placement::poseAt(int frame) const {
    if (keys.empty()) return {};
    if (frame <= keys.front().frame) return keys.front().pose;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& k0 = keys[i - 1];
        const Key& k1 = keys[i];
        if (frame < k1.frame) {
            float t = float(frame - k0.frame) / float(k1.frame - k0.frame);
            return Pose::lerp(k0.pose, k1.pose, t);
        }
    }
    return keys.back().pose;
}

namespace {
const std::string kNoLabel;
const std::vector<int> kNoFrames;
}  // namespace

const std::string& Symbol::labelOf(int frame) const {
    if (frame < 1 || frame > int(labelByFrame.size())) return kNoLabel;
    return labelByFrame[frame - 1];
}

int Symbol::frameOfLabel(const std::string& label) const {
    auto it = labels.find(label);
    return it == labels.end() ? 0 : it->second;
}

const std::vector<int>& Symbol::frameSet(const std::string& setName) const {
    auto it = frameSets.find(setName);
    return it == frameSets.end() ? kNoFrames : it->second;
}

std::string AtlasAsset::levelFile(int level) const {
    if (level <= 0) return file;
    std::string stem = file.ends_with(".png") ? file.substr(0, file.size() - 4) : file;
    return stem + "." + std::to_string(level) + ".png";
}

const Symbol* Library::symbol(const std::string& name) const {
    auto it = symbols.find(name);
    return it == symbols.end() ? nullptr : &it->second;
}

static std::string linkClip(Library& lib, Symbol& s) {
    s.labelByFrame.assign(size_t(std::max(1, s.frameCount)), std::string());
    for (auto& [label, frame] : s.labels) {
        if (frame < 1 || frame > s.frameCount)
            return "symbol '" + s.name + "': label '" + label + "' stands on frame " +
                   std::to_string(frame) + ", outside frames 1 to " + std::to_string(s.frameCount);
        if (!s.labelByFrame[frame - 1].empty())
            return "symbol '" + s.name + "': frame " + std::to_string(frame) + " carries two labels";
        s.labelByFrame[frame - 1] = label;
    }
    std::stable_sort(s.placements.begin(), s.placements.end(),
                     [](const Placement& a, const Placement& b) { return a.depth < b.depth; });
    for (auto& p : s.placements) {
        if (p.kind != Placement::Kind::Child) continue;
        p.symbolRef = lib.symbol(p.symbol);
        if (!p.symbolRef)
            return "symbol '" + s.name + "': child '" + p.name + "' names symbol '" + p.symbol +
                   "', which the bundle does not define";
    }
    for (auto& snd : s.sounds) {
        auto it = lib.sounds.find(snd.sound);
        if (it == lib.sounds.end())
            return "symbol '" + s.name + "': sound '" + snd.sound + "' is not defined";
        snd.soundRef = &it->second;
    }
    return {};
}

// A symbol that places itself, directly or through its children, would create clips without
// end. Depth-first search over child placements; returns the chain of a cycle, or empty.
static std::string findCycle(const Symbol& s, std::map<const Symbol*, int>& state, std::vector<std::string>& chain) {
    int& mark = state[&s];
    if (mark == 2) return {};
    chain.push_back(s.name);
    if (mark == 1) {
        std::string text;
        for (size_t i = 0; i < chain.size(); ++i) text += (i ? " > " : "") + chain[i];
        return text;
    }
    mark = 1;
    for (const Placement& p : s.placements) {
        if (p.kind != Placement::Kind::Child || !p.symbolRef) continue;
        if (auto cycle = findCycle(*p.symbolRef, state, chain); !cycle.empty()) return cycle;
    }
    mark = 2;
    chain.pop_back();
    return {};
}

std::string Library::link() {
    for (auto& [name, s] : symbols) {
        if (s.name.empty()) s.name = name;
        if (auto problem = linkClip(*this, s); !problem.empty()) return problem;
    }
    if (!symbol(rootSymbol)) return "the root symbol '" + rootSymbol + "' is not defined";
    std::map<const Symbol*, int> state;
    for (const auto& [name, s] : symbols) {
        std::vector<std::string> chain;
        if (auto cycle = findCycle(s, state, chain); !cycle.empty())
            return "symbol '" + name + "': it places itself through " + cycle;
    }
    return {};
}

}  // namespace engine
