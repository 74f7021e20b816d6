// Word timings files (voice/words.json), named by a fixed manifest over the fuzz bundle's
// sound; timings that load are played against a line and a caption reading along with them
// for a few seconds, so that every lit span the engine makes is looked at.
#include <filesystem>

#include "bundle/bundle.h"
#include "bundle_input.h"
#include "fuzz_target.h"
#include "platform/headless/headless.h"

namespace {

constexpr const char* kManifest = R"({"format": 1, "root": "main", "sounds": {"tone": {"file": "tone.wav"}},
  "words": "words.json",
  "symbols": {
    "main": {"frames": 2, "placements": [
      {"depth": 1, "child": "track", "symbol": "track"},
      {"depth": 2, "text": {"text": "Go on now.", "readAlong": {"mode": "words", "sounds": ["tone"]}}},
      {"depth": 3, "text": {"text": "", "readAlong": {"mode": "caption", "sounds": ["tone"], "turn": "Your turn:"}}}]},
    "track": {"frames": 200, "sounds": [{"sound": "tone", "frame": 2}]}}})";

const bundle::MemoryReader& fixtureFiles() {
    static const bundle::MemoryReader files = [] {
        bundle::MemoryReader r;
        bundle::FolderReader folder(FUZZ_BUNDLE_FOLDER);
        if (auto bytes = folder.read("tone.wav")) r.add("tone.wav", std::move(bytes.value()));
        const std::string m = kManifest;
        r.add("manifest.json", bundle::Bytes(m.begin(), m.end()));
        return r;
    }();
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto loaded = loadWithInput(fixtureFiles(), "words.json", data, size);
    if (!loaded) return 0;
    engine::LogicRegistry registry;
    platform::headless::Host host(*loaded.value(), registry);
    host.start();
    for (int i = 0; i < 60; ++i) {
        host.tick(1);
        const engine::DisplayList list = host.engine().displayList();
        for (const auto& item : list.items) {
            if (item.kind != engine::DrawItem::Kind::Text || item.litTo <= item.litFrom) continue;
            const size_t shown = item.placement->text.readAlong.mode == engine::ReadAlong::Mode::Caption ? item.text.size()
                                                                                                      : item.placement->text.text.size();
            if (size_t(item.litTo) > shown) __builtin_trap();  // a lit span lies inside what is shown
        }
    }
    return 0;
}
