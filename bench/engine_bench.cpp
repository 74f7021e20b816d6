// Engine benchmarks, each paired with a baseline that does the least work of the same shape:
//  - one tick of a tree of 300 clips of which 100 play, against a loop over the same clips
//    that only increments a counter;
//  - a chain of 50 nested go-tos (each entered frame's action sends the next clip on),
//    against plain function calls of the same depth;
//  - mixing one second (24 ticks) of three streams, against copying and adding the same
//    samples;
//  - a frame of a conversation line (the tick, and the display list the screen is drawn
//    from) with its narration sounding and its word lit, against the same frame with read
//    along switched off.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

using namespace engine;

Placement childPlacement(const std::string& name, const std::string& symbol, int frames) {
    Placement p;
    p.kind = Placement::Kind::Child;
    p.name = name;
    p.symbol = symbol;
    p.from = 1;
    p.to = frames;
    p.keys = {{1, Pose{}}};
    return p;
}

// Stops its clip on frame 1: the clips of the tree that do not play.
class Still : public Logic<Still> {
public:
    explicit Still(Clip& c) : Logic(c) { action(1, &Still::rest); }
    void rest() { self().stop(); }
};

// 20 holders of one frame under the root, each with 14 leaves: 5 playing, 9 still.
struct Tree {
    Library lib;
    LogicRegistry registry;
    NullServices services;
    std::unique_ptr<Engine> engine;
    std::vector<Clip*> clips;

    Tree() {
        lib.rootSymbol = "root";
        lib.symbols["root"].frameCount = 1;
        lib.symbols["Holder"].frameCount = 1;
        lib.symbols["Playing"].frameCount = 24;
        lib.symbols["Still"].frameCount = 24;
        for (int h = 0; h < 20; ++h)
            lib.symbols["root"].placements.push_back(childPlacement("h" + std::to_string(h), "Holder", 1));
        for (int l = 0; l < 14; ++l)
            lib.symbols["Holder"].placements.push_back(
                childPlacement("l" + std::to_string(l), l < 5 ? "Playing" : "Still", 1));
        registry.add<Still>("Still");
        lib.link();
        engine = std::make_unique<Engine>(lib, registry, services);
        engine->start();
        std::vector<Clip*> stack{engine->root()};
        while (!stack.empty()) {
            Clip* c = stack.back();
            stack.pop_back();
            if (c != engine->root()) clips.push_back(c);
            for (auto& k : c->children()) stack.push_back(k.get());
        }
    }
};

void BM_Tick300Clips(benchmark::State& state) {
    Tree t;
    int playing = 0;
    for (Clip* c : t.clips) playing += c->playing() && c->totalFrames() > 1;
    for (auto _ : state) t.engine->tick();
    state.counters["clips"] = double(t.clips.size());
    state.counters["playing"] = playing;
}
BENCHMARK(BM_Tick300Clips);

void BM_Tick300Clips_Baseline(benchmark::State& state) {
    Tree t;
    for (auto _ : state) {
        long counter = 0;
        for (Clip* c : t.clips) {
            benchmark::DoNotOptimize(c);
            ++counter;
        }
        benchmark::DoNotOptimize(counter);
    }
}
BENCHMARK(BM_Tick300Clips_Baseline);

constexpr int kDepth = 50;

// Clip i's frame 2 sends clip i + 1 to frame 2, and its frame 1 sends it back to frame 1.
class Link : public Logic<Link> {
public:
    explicit Link(Clip& c) : Logic(c) {
        action(1, &Link::back);
        action(2, &Link::on);
    }
    void back() { next.gotoAndStop(1); }
    void on() { next.gotoAndStop(2); }
    ClipRef next;
};

struct Chain {
    Library lib;
    LogicRegistry registry;
    NullServices services;
    std::unique_ptr<Engine> engine;
    Clip* first = nullptr;

    Chain() {
        lib.rootSymbol = "root";
        lib.symbols["root"].frameCount = 1;
        lib.symbols["Link"].frameCount = 2;
        for (int i = 0; i < kDepth; ++i)
            lib.symbols["root"].placements.push_back(childPlacement("c" + std::to_string(i), "Link", 1));
        registry.add<Link>("Link");
        lib.link();
        engine = std::make_unique<Engine>(lib, registry, services);
        engine->start();
        for (int i = 0; i + 1 < kDepth; ++i)
            static_cast<Link*>(engine->find("c" + std::to_string(i))->logic())->next =
                engine->find("c" + std::to_string(i + 1));
        first = engine->find("c0");
    }
};

void BM_NestedGotoChain(benchmark::State& state) {
    Chain c;
    for (auto _ : state) {
        c.first->gotoAndStop(2);  // 50 nested entries
        c.first->gotoAndStop(1);  // and 50 back
    }
    if (c.engine->find("c49")->currentFrame() != 1) state.SkipWithError("chain did not run");
    state.counters["depth"] = kDepth;
}
BENCHMARK(BM_NestedGotoChain);

__attribute__((noinline)) void plainChain(int depth, int& frame) {
    frame = 3 - frame;
    benchmark::ClobberMemory();
    if (depth > 1) plainChain(depth - 1, frame);
}

void BM_NestedGotoChain_Baseline(benchmark::State& state) {
    int frame = 1;
    for (auto _ : state) {
        plainChain(kDepth, frame);
        plainChain(kDepth, frame);
    }
    benchmark::DoNotOptimize(frame);
}
BENCHMARK(BM_NestedGotoChain_Baseline);

std::vector<std::shared_ptr<PcmSource>> threeSources() {
    std::vector<std::shared_ptr<PcmSource>> out;
    for (int s = 0; s < 3; ++s) {
        std::vector<float> samples(size_t(2 * kSampleRate));
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = float((i * (s + 3)) % 200) / 200.0f - 0.5f;
        out.push_back(std::make_shared<PcmSource>(std::move(samples), 1));
    }
    return out;
}

int ticksFrames(int tick) { return (tick + 1) * kSampleRate / 24 - tick * kSampleRate / 24; }

void BM_MixOneSecondThreeStreams(benchmark::State& state) {
    auto sources = threeSources();
    Mixer mixer;
    std::vector<float> out(size_t(2 * 1838));
    int ids[3];
    for (auto _ : state) {
        int64_t position = 0;
        for (int tick = 0; tick < 24; ++tick) {
            std::vector<Mixer::StreamVoice> voices;
            for (int s = 0; s < 3; ++s) voices.push_back({&ids[s], &ids[s], sources[size_t(s)].get(), position, tick > 0});
            int frames = ticksFrames(tick);
            mixer.mix(voices, frames, out.data());
            position += frames;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSampleRate);
}
BENCHMARK(BM_MixOneSecondThreeStreams);

void BM_MixOneSecondThreeStreams_Baseline(benchmark::State& state) {
    auto sources = threeSources();
    std::vector<float> out(size_t(2 * 1838));
    for (auto _ : state) {
        size_t position = 0;
        for (int tick = 0; tick < 24; ++tick) {
            int frames = ticksFrames(tick);
            std::fill(out.begin(), out.begin() + 2 * frames, 0.0f);
            for (auto& s : sources) {
                const float* in = s->samples().data() + position;
                for (int i = 0; i < frames; ++i) {
                    out[size_t(2 * i)] += in[i];
                    out[size_t(2 * i + 1)] += in[i];
                }
            }
            position += size_t(frames);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kSampleRate);
}
BENCHMARK(BM_MixOneSecondThreeStreams_Baseline);

// The 300-clip tree with a line of forty words reading along with a narration that sounds on
// a looping track: what a frame of the conversation asks of the engine.
struct Line : Tree {
    Line() {
        lib.symbols["Track"].frameCount = 240;
        lib.symbols["root"].placements.push_back(childPlacement("t", "Track", 1));
        std::string text;
        TimedSentence sentence;
        for (int w = 0; w < 40; ++w) {
            const std::string word = "word" + std::to_string(w);
            if (!text.empty()) text += " ";
            sentence.words.push_back({uint32_t(text.size()), uint32_t(text.size() + word.size()), 240 * w, 240 * w + 220});
            text += word;
        }
        sentence.text = text;
        sentence.end = sentence.words.back().end;
        lib.sounds["line"] = SoundAsset{"line", "line.ogg", std::make_shared<PcmSource>(std::vector<float>(size_t(10 * kSampleRate)), 1),
                                        std::make_shared<WordTimings>(WordTimings{{sentence}})};
        lib.symbols["Track"].sounds.push_back({"line", 1, nullptr});
        Placement p;
        p.kind = Placement::Kind::Text;
        p.text.text = text;
        p.text.readAlong.mode = ReadAlong::Mode::Words;
        p.text.readAlong.sounds = {"line"};
        p.keys = {{1, Pose{}}};
        lib.symbols["root"].placements.push_back(p);
        lib.link();
        engine = std::make_unique<Engine>(lib, registry, services);
        engine->start();
        engine->setMixing(false);
    }
};

void frameOfALine(benchmark::State& state, bool readAlong) {
    Line line;
    line.engine->setReadAlong(readAlong);
    size_t lit = 0;
    for (auto _ : state) {
        line.engine->tick();
        DisplayList list = line.engine->displayList();
        lit += list.items.back().litTo > 0;
        benchmark::DoNotOptimize(list);
    }
    state.counters["lit"] = double(lit) / double(state.iterations());
}
void BM_FrameOfALineReadingAlong(benchmark::State& state) { frameOfALine(state, true); }
BENCHMARK(BM_FrameOfALineReadingAlong);
void BM_FrameOfALineReadingAlong_Baseline(benchmark::State& state) { frameOfALine(state, false); }
BENCHMARK(BM_FrameOfALineReadingAlong_Baseline);

}  // namespace

BENCHMARK_MAIN();
