/*
 * Builds a small symbol library for a recorder panel and runs it in a headless host, so that tests
 * can drive it with clicks and ticks and read back its state and sound. The Panel constructor
 * hands the linked library and the logic registry to the host and starts it. Children stand only
 * on frames 2 to 30, so open has to run before one is looked up or clicked. Pointer actions go
 * through the driver, state comes from the fields the logic reports, and sound from the audio the
 * host keeps.
 */
#include "recorder_fixture.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "recorder/register_recorder.h"

namespace recorder_fixture {

namespace {

using engine::Placement;
using engine::Symbol;

constexpr int kPanelFrames = 30;
constexpr int kOpenFrame = 18;

Symbol clipSymbol(const std::string& name, int frames) {
    Symbol s;
    s.name = name;
    s.frameCount = frames;
    return s;
}

// Something drawn that takes the pointer, on frames from..to of its clip.
Placement square(float size, int from = 1, int to = 1 << 30) {
    Placement p;
    p.kind = Placement::Kind::Shape;
    p.shape.box = {0, 0, size, size};
    p.shape.fill = {200, 200, 200, 255};
    p.from = from;
    p.to = to;
    p.keys = {{from, {}}};
    return p;
}

Placement childAt(const std::string& name, const std::string& symbol, int depth, float x, float y) {
    Placement p;
    p.kind = Placement::Kind::Child;
    p.name = name;
    p.symbol = symbol;
    p.depth = depth;
    p.from = 2;  // the panel's children stand on its opening, open and closing frames
    p.to = kPanelFrames;
    p.keys = {{p.from, engine::Pose{x, y}}};
    return p;
}

void put(engine::Library& lib, Symbol s) {
    std::string name = s.name;
    lib.symbols[name] = std::move(s);
}

Symbol withSquare(Symbol s, float size, int from = 1) {
    s.placements.push_back(square(size, from));
    return s;
}

}  // namespace

engine::Library buildLibrary() {
    engine::Library lib;
    lib.rootSymbol = "root";

    Symbol root = clipSymbol("root", 1);
    Placement recordd;
    recordd.kind = Placement::Kind::Child;
    recordd.name = "Recordd";
    recordd.symbol = "Symbol148_211";
    recordd.from = recordd.to = 1;
    recordd.keys = {{1, {}}};
    root.placements.push_back(recordd);
    put(lib, root);

    Symbol panel = clipSymbol("Symbol148_211", kPanelFrames);
    // Positions and sizes make each label cover its button's centre: rec_btn spans 100 to 180 with
    // its centre at 140, and rec_lab, one depth higher, spans 110 to 150. Changing either can stop
    // the clicks from testing the label.
    panel.placements = {
        childAt("rec_btn", "rec_button", 1, 100, 100),
        childAt("rec_lab", "rec_label", 2, 110, 110),
        childAt("rec_mesg", "rec_message", 3, 100, 300),
        childAt("play_btn", "play_button", 4, 300, 100),
        childAt("play_lab", "play_label", 5, 310, 110),
        childAt("play_mesg", "play_message", 6, 300, 300),
        childAt("play_btn1", "record_hint", 7, 500, 500),
        childAt("exitt2", "exit_button", 8, 600, 50),
        childAt("rec_limit", "record_limit", 9, 500, 560),
    };
    put(lib, panel);

    put(lib, withSquare(clipSymbol("rec_button", 1), 80));
    Symbol playButton = clipSymbol("play_button", 1);
    // Unlike rec_btn, which is a plain clip, this is a button symbol, so its drawing belongs to
    // the up state and not to the placements.
    playButton.kind = Symbol::Kind::Button;
    playButton.button.up = {square(80)};
    put(lib, playButton);
    put(lib, withSquare(clipSymbol("rec_label", 2), 40));
    put(lib, withSquare(clipSymbol("play_label", 2), 40));
    put(lib, withSquare(clipSymbol("rec_message", 48), 30, 2));
    put(lib, withSquare(clipSymbol("play_message", 48), 30, 2));
    put(lib, withSquare(clipSymbol("record_hint", 1), 30));
    put(lib, withSquare(clipSymbol("exit_button", 2), 40));
    put(lib, withSquare(clipSymbol("record_limit", 2), 30, 2));

    // Placements refer to symbols by name, and the panel is stored before the symbols its children
    // use, so linking waits until all are in.
    if (auto linked = lib.link(); !linked) throw std::runtime_error(linked.problem().message());
    return lib;
}

void writeFloatWav(const std::string& path, const std::vector<float>& samples) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t dataBytes = uint32_t(samples.size() * 4);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. Three samples give 12 data bytes and a size of 48.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(3);  // IEEE float
    u16(1);  // mono
    u32(engine::kSampleRate);
    u32(engine::kSampleRate * 4);
    u16(4);
    u16(32);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(dataBytes));
}

std::vector<float> ramp(size_t count, float first) {
    std::vector<float> s(count);
    // Floats hold whole numbers exactly up to 16777216, so below that a whole first value keeps
    // every sample distinct. A count of 3 from 8193 gives 8193, 8194, 8195.
    for (size_t i = 0; i < count; ++i) s[i] = first + float(i);
    return s;
}

namespace {

engine::LogicRegistry recorderClasses() {
    engine::LogicRegistry registry;
    recorder::registerClasses(registry);
    return registry;
}

}  // namespace

// Members are built in the order the header declares them, so library_ and registry_ must stay
// ahead of host_, and host_ ahead of driver_.
Panel::Panel() : library_(buildLibrary()), registry_(recorderClasses()), host_(library_, registry_) {
    host_.keepAudio(true);
    host_.start();
}

engine::Clip& Panel::part(const std::string& name) {
    engine::Clip* c = engine().find("Recordd/" + name);
    if (!c) throw std::runtime_error("Recordd has no child " + name);
    return *c;
}

void Panel::open() {
    engine().dispatch([&] { recordd().gotoAndPlay(2); });
    // Frame 2 to frame 18 takes 16 ticks, so 40 leaves room and still ends a run that stalls.
    if (ticksUntil([&] { return recordd().currentFrame() == kOpenFrame; }, 40) < 0)
        throw std::runtime_error("the panel did not reach its open frame");
}

void Panel::pointerOnto(const std::string& name) {
    // Called only for its throw, so a missing child is reported by name before the driver acts.
    part(name);
    driver_.hover("Recordd/" + name);
}

// This point lies beyond every square; the rightmost ends at x 640 and the lowest at y 590.
void Panel::pointerAway() { engine().pointerMove({1000, 700}); }

void Panel::click(const std::string& name) {
    part(name);
    driver_.click("Recordd/" + name);
}

namespace {

const engine::FieldValue& fieldOf(engine::Engine& e, const std::string& name, std::vector<engine::Field>& keep) {
    // The caller owns the list, because the returned reference points into it and must outlive
    // this call.
    keep = e.find("Recordd")->logic()->fields();
    for (const auto& f : keep)
        if (f.name == name) return f.value;
    throw std::runtime_error("the recorder reports no field " + name);
}

}  // namespace

bool Panel::flag(const std::string& field) {
    std::vector<engine::Field> keep;
    return std::get<bool>(fieldOf(engine(), field, keep));
}

size_t Panel::bytes(const std::string& field) {
    std::vector<engine::Field> keep;
    return std::get<engine::ByteCount>(fieldOf(engine(), field, keep)).bytes;
}

double Panel::number(const std::string& field) {
    std::vector<engine::Field> keep;
    return std::get<double>(fieldOf(engine(), field, keep));
}

std::vector<float> Panel::channel(int side, size_t from) const {
    const auto& a = host_.audio();
    std::vector<float> out;
    // Samples are interleaved left, right: side 1 from frame 10 starts at index 21, then 23. A
    // start past the end gives an empty result.
    for (size_t i = from * 2 + size_t(side); i < a.size(); i += 2) out.push_back(a[i]);
    return out;
}

int Panel::framesInNextTicks(int ticks) {
    int total = 0;
    // Counts from the current tick, so call it before ticking; each tick is asked for its own
    // frame count.
    for (int t = 0; t < ticks; ++t) total += engine().framesInTick(engine().ticks() + t);
    return total;
}

}  // namespace recorder_fixture
