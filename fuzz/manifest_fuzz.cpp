// Manifests, over a small bundle whose files they may name (fuzz/bundle, read once); a
// manifest that loads is also started and played for a few frames.
#include <filesystem>

#include "bundle/bundle.h"
#include "bundle_input.h"
#include "fuzz_target.h"
#include "platform/headless/headless.h"

namespace {

// The fixture bundle's files, held in memory so that each run reads no disk.
const bundle::MemoryReader& fixtureFiles() {
    static const bundle::MemoryReader files = [] {
        bundle::MemoryReader r;
        bundle::FolderReader folder(FUZZ_BUNDLE_FOLDER);
        for (const auto& entry : std::filesystem::directory_iterator(FUZZ_BUNDLE_FOLDER)) {
            const std::string name = entry.path().filename().string();
            if (auto bytes = folder.read(name)) r.add(name, std::move(bytes.value()));
        }
        return r;
    }();
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto loaded = loadWithInput(fixtureFiles(), "manifest.json", data, size);
    if (!loaded) return 0;
    engine::LogicRegistry registry;
    platform::headless::Host host(*loaded.value(), registry);
    host.start();
    host.tick(3);
    return 0;
}
