// Loading the compiled course bundle as the browser's module loads it: every file held in
// memory, the phone's manifest (manifest-compact.json) handed over as manifest.json, then read,
// checked and linked into a library. Each is paired with a baseline:
//  - the whole load, against one pass over the manifest's bytes (counting its quotes): the
//    load's cost in passes over its text;
//  - the manifest's JSON read into the loader's document, against the same text read into a
//    general JSON library's DOM (which the loader used to build, then walk).
//
//   bundle_bench [--benchmark_filter=...]   (the bundle is the build's compiled course)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bundle/bundle.h"
#include "bundle/json_document.h"
#include "decoders/limits.h"

namespace {

namespace fs = std::filesystem;

// The course's files by their names in the bundle, the phone's manifest as the manifest.
std::shared_ptr<bundle::MemoryReader> courseFiles() {
    static const auto files = [] {
        auto reader = std::make_shared<bundle::MemoryReader>();
        const fs::path root(COURSE_BUNDLE);
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().lexically_relative(root).generic_string();
            if (name.starts_with("manifest")) continue;
            bundle::Bytes bytes;
            if (bundle::readWholeFile(entry.path().string(), bytes)) reader->add(name, std::move(bytes));
        }
        bundle::Bytes manifest;
        if (!bundle::readWholeFile((root / "manifest-compact.json").string(), manifest))
            throw std::runtime_error("no compiled course in " + root.string());
        reader->add("manifest.json", std::move(manifest));
        return reader;
    }();
    return files;
}

std::string_view manifestText() {
    static const bundle::Bytes bytes = courseFiles()->read("manifest.json").value();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void BM_LoadCourse(benchmark::State& state) {
    auto files = courseFiles();
    for (auto _ : state) {
        auto loaded = bundle::load(files);
        if (!loaded) state.SkipWithError(loaded.problem().message().c_str());
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["manifest_KB"] = double(manifestText().size()) / 1024;
}
BENCHMARK(BM_LoadCourse)->Unit(benchmark::kMillisecond);

void BM_LoadCourse_Baseline(benchmark::State& state) {
    const std::string_view text = manifestText();
    for (auto _ : state) benchmark::DoNotOptimize(std::count(text.begin(), text.end(), '"'));
}
BENCHMARK(BM_LoadCourse_Baseline)->Unit(benchmark::kMillisecond);

void BM_ReadManifestJson(benchmark::State& state) {
    const std::string_view text = manifestText();
    for (auto _ : state) {
        auto doc = bundle::JsonDocument::parse(text, bundle::limits::kManifestDepth);
        benchmark::DoNotOptimize(doc.root().size());
    }
}
BENCHMARK(BM_ReadManifestJson)->Unit(benchmark::kMillisecond);

void BM_ReadManifestJson_Baseline(benchmark::State& state) {
    const std::string_view text = manifestText();
    for (auto _ : state) {
        auto doc = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(doc.size());
    }
}
BENCHMARK(BM_ReadManifestJson_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
