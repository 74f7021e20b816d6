/*
 * Finds the manifests in a bundle's folder and checks the course as one of them lays it out, by
 * giving the usual loader a reader that swaps a single file name, so that loading and rules stay
 * the same for each layout.
 */
#include "check_layouts.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "bundle/bundle.h"
#include "bundle/reader.h"

namespace fs = std::filesystem;

namespace coursec {

namespace {

// The bundle's folder, read with another of its manifests in place of manifest.json.
class LayoutReader : public bundle::AssetReader {
public:
    LayoutReader(const std::string& folder, std::string manifest) : files_(folder), manifest_(std::move(manifest)) {}
    engine::Result<bundle::Bytes> read(const std::string& name) const override { return files_.read(own(name)); }
    engine::Result<bundle::FileEnds> readEnds(const std::string& name, size_t head, size_t tail) const override {
        return files_.readEnds(own(name), head, tail);
    }
    bool has(const std::string& name) const override { return files_.has(own(name)); }
    std::string where(const std::string& name) const override { return files_.where(own(name)); }

private:
    // With manifest_ "manifest-phone.json", a request for "manifest.json" becomes that name, while
    // "voice/words.json" passes through unchanged. The result refers to the member or to the
    // caller's string, so it must not outlive either.
    const std::string& own(const std::string& name) const { return name == "manifest.json" ? manifest_ : name; }

    bundle::FolderReader files_;
    std::string manifest_;
};

}  // namespace

std::vector<std::string> bundleManifests(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    // With `ec` given, a folder that cannot be opened yields no entries instead of throwing, and
    // the list is then "manifest.json" alone.
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("manifest-", 0) == 0 && e.path().extension() == ".json") found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    // Put in after the sort to keep it first, and listed even when the folder has no such file.
    found.insert(found.begin(), "manifest.json");
    return found;
}

engine::Result<std::vector<Finding>> checkBundle(const std::string& folder, const std::string& manifest) {
    if (manifest == "manifest.json") return checkBundle(folder);
    auto loaded = bundle::load(std::make_shared<LayoutReader>(folder, manifest));
    if (!loaded) return loaded.problem();
    return checkLibrary(*loaded.value());
}

}  // namespace coursec
