// The compiled course's manifest, changed as a damaged or hand-edited bundle would be: the
// course's loader refuses each with one message naming the symbol and the field, where the
// engine alone would load it and the logic would then misbehave.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "bundle/bundle.h"
#include "bundle/reader.h"
#include "course_driver.h"

using nlohmann::json;

namespace {

// The compiled course with another manifest in place of its own; every other file is the
// course's.
class ChangedManifest : public bundle::AssetReader {
public:
    // The text is copied byte for byte and not parsed here, so a manifest that a JSON library
    // would never write, such as one with a repeated key, can be passed in too.
    explicit ChangedManifest(std::string text) : course_(COURSE_BUNDLE), manifest_(text.begin(), text.end()) {}
    engine::Result<bundle::Bytes> read(const std::string& name) const override {
        // Just a whole read of manifest.json gets the changed text. The other three calls pass
        // every name to the course's folder, so where() still gives the folder's location.
        return name == "manifest.json" ? engine::Result<bundle::Bytes>(manifest_) : course_.read(name);
    }
    engine::Result<bundle::FileEnds> readEnds(const std::string& name, size_t head, size_t tail) const override {
        return course_.readEnds(name, head, tail);
    }
    bool has(const std::string& name) const override { return course_.has(name); }
    std::string where(const std::string& name) const override { return course_.where(name); }

private:
    bundle::FolderReader course_;
    bundle::Bytes manifest_;
};

json courseManifest() {
    bundle::Bytes bytes;
    // EXPECT records a failed read but does not return, so the parse still runs; nlohmann throws
    // on input that is not JSON, empty input included.
    EXPECT_TRUE(bundle::readWholeFile(std::string(COURSE_BUNDLE) + "/manifest.json", bytes));
    return json::parse(bytes);
}

// Removes the placement of child `instance` from a symbol's placements (renames it away).
void renameChild(json& m, const std::string& symbol, const std::string& instance) {
    // A placement without a "child" key compares as "" and is passed over. If no placement
    // matches, the manifest stays as it was, and the test using it fails because the bundle loads.
    for (auto& p : m["symbols"][symbol]["placements"])
        if (p.value("child", "") == instance) p["child"] = instance + "_renamed";
}

// The name becomes part of the gtest name, so it must be unique and hold only letters, digits and
// underscores. The message need only occur somewhere within the loader's.
struct Mutant {
    const char* name;
    std::function<void(json&)> change;
    const char* message;
};

const Mutant kMutants[] = {
    {"stage_label_deleted", [](json& m) { m["symbols"]["stageg5_134"]["labels"].erase("g2"); },
     "symbol 'stageg5_134': field 'labels': lacks what its logic needs: no label 'g2'"},
    {"tab_label_renamed",
     [](json& m) {
         // The value is copied to the new key before the old one is erased, so the label differs
         // from the original only in case: "G2" for "g2".
         auto& labels = m["symbols"]["Symbol1copy2_153"]["labels"];
         labels["G2"] = labels["g2"];
         labels.erase("g2");
     },
     "symbol 'Symbol1copy2_153': field 'labels': lacks what its logic needs: no label 'g2'"},
    {"record_toggle_renamed", [](json& m) { renameChild(m, "Symbol148_211", "rec_btn"); },
     "symbol 'Symbol148_211': field 'placements': lacks what its logic needs: 'rec_btn'"},
    {"quiz_exit_renamed", [](json& m) { renameChild(m, "Symbol148copy_245", "exitt3"); },
     "symbol 'Symbol148copy_245': field 'placements': lacks what its logic needs: 'exitt3'"},
    {"delay_setting_grown", [](json& m) { m["symbols"]["timerr_setting"]["frames"] = 5; },
     "symbol 'timerr_setting': field 'frames': lacks what its logic needs: has 5 frames; its logic counts on 4"},
    {"frame_rate_missing", [](json& m) { m.erase("frameRate"); }, "field 'frameRate': is missing"},
};

void PrintTo(const Mutant& m, std::ostream* os) { *os << m.name; }

class CourseMutant : public testing::TestWithParam<Mutant> {};

TEST_P(CourseMutant, IsRefusedNamingTheSymbolAndTheField) {
    json m = courseManifest();
    GetParam().change(m);
    // Dumping to text sends the change through the loader's own parsing, as a file on disk would
    // go.
    auto loaded = bundle::load(std::make_shared<ChangedManifest>(m.dump()), course_test::courseRegistry());
    ASSERT_FALSE(loaded) << "loaded";
    EXPECT_NE(loaded.problem().message().find(GetParam().message), std::string::npos) << loaded.problem().message();
}

INSTANTIATE_TEST_SUITE_P(Manifest, CourseMutant, testing::ValuesIn(kMutants), [](const auto& info) { return std::string(info.param.name); });

// The control for the cases above: the same reader and the same dump, with nothing changed, must
// load, so a refusal there comes from the change itself.
TEST(CourseMutant, TheCourseAsCompiledLoads) {
    auto loaded = bundle::load(std::make_shared<ChangedManifest>(courseManifest().dump()), course_test::courseRegistry());
    EXPECT_TRUE(loaded) << loaded.problem().message();
}

TEST(CourseMutant, AKeyGivenTwiceIsRefused) {
    // The repeat is made in the text because a json object holds one value per key. dump() without
    // an indent writes no spaces, which the search string relies on.
    std::string text = courseManifest().dump();
    const std::string once = "\"Symbol148_211\":{";
    ASSERT_NE(text.find(once), std::string::npos);
    // The text becomes "Symbol148_211":{"frames":12, followed by the symbol's own fields, so its
    // own "frames" is the second one met.
    text.replace(text.find(once), once.size(), once + "\"frames\":12,");
    auto loaded = bundle::load(std::make_shared<ChangedManifest>(text), course_test::courseRegistry());
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.problem().message().find("symbol 'Symbol148_211': field 'frames': is given twice"), std::string::npos)
        << loaded.problem().message();
}

}  // namespace
