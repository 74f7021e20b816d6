// The loader reads a well-formed bundle completely and refuses a broken one with a single
// message naming the file, the symbol and the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <nlohmann/json.hpp>

#include "bundle/audio.h"
#include "bundle/bundle.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Reads in binary so that the bytes stay as stored. A file that cannot be opened gives an empty
// string, not an error, so a missing seed shows only in the expectations of the test using it.
// FUZZ_CORPUS has to be a string the build defines.
std::string readSeed(const std::string& name) {
    std::ifstream in(std::string(FUZZ_CORPUS) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A bundle folder in the test's temporary directory, removed afterwards.
class BundleDir {
public:
    // The process id keeps test processes running side by side out of each other's folders, and
    // the first remove_all clears what an aborted run with the same id left. Within one process
    // two live objects must not share a name, since the second would empty the folder of the
    // first. The tone is 4410 mono samples at 44100 a second, a tenth of a second, and is there
    // because the base manifest refers to it.
    explicit BundleDir(const std::string& name)
        : path_(fs::temp_directory_path() / ("bundle-test-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
        std::vector<float> tone(4410);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = float(i % 100) / 100.0f;
        bundle::writeWav((path_ / "tone.wav").string(), tone, 1, 44100);
    }
    // remove_all deletes a symbolic link itself and does not follow it, which matters because some
    // cases link to places under /etc.
    ~BundleDir() { fs::remove_all(path_); }
    std::string path() const { return path_.string(); }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // load that follows. An existing file is replaced, and a string with zero bytes is written at
    // its full length.
    void write(const std::string& name, const std::string& text) const { std::ofstream(path_ / name) << text; }
    // dump() writes compact JSON with sorted keys. The tests that splice text into the manifest
    // search for exactly this form, without spaces.
    void manifest(const json& j) const { write("manifest.json", j.dump()); }

private:
    fs::path path_;
};

// Each call builds a fresh manifest, so a test may change its copy freely. Many expectations lean
// on its details: placements[0] is the track clip and placements[1] the rectangle, main has 10
// frames and track 30, and the placements are listed against their depth order so that sorting can
// be seen.
json baseManifest() {
    return json::parse(R"({
      "format": 1, "frameRate": 24, "width": 1280, "height": 720, "root": "main",
      "sounds": {"tone": {"file": "tone.wav"}},
      "symbols": {
        "main": {"frames": 10, "labels": {"start": 1, "end": 10},
                 "placements": [
                   {"depth": 2, "child": "track", "symbol": "track", "from": 1, "to": 10, "pose": {"x": 5}},
                   {"depth": 1, "shape": {"type": "rect", "w": 100, "h": 50, "fill": "#ff000080"},
                    "keys": [{"frame": 5, "pose": {"x": 40}}]}
                 ]},
        "track": {"frames": 30, "labels": {"s1": 2}, "frameSets": {"cue": [12, 30]},
                  "sounds": [{"sound": "tone", "frame": 2}]},
        "button": {"kind": "button", "up": [{"text": {"text": "Go", "w": 80, "h": 30}}]},
        "field": {"kind": "textfield", "w": 200, "h": 40, "editable": true},
        "slider": {"kind": "slider", "length": 100, "min": 0, "max": 1, "value": 0.5}
      }
    })");
}

TEST(Loader, ReadsTheSoundsWordTimings) {
    BundleDir dir("words");
    json m = baseManifest();
    // A word row gives the start and end position in the text, the end excluded, and then the
    // start and end time. In "Go on." the row 3, 5, 40, 90 is "on", spoken from 40 to 90.
    dir.write("words.json", R"({"format": 1, "clips": {"tone": [{"text": "Go on.", "start": 0, "end": 90, "turnEnd": 100,
                               "words": [[0, 2, 0, 40], [3, 5, 40, 90]]}]}})");
    m["words"] = "words.json";
    m["symbols"]["main"]["placements"].push_back(
        json::parse(R"({"depth": 3, "text": {"text": "Go on.", "readAlong": {"mode": "words", "sounds": ["tone"], "box": "#ffe066"}}})"));
    dir.manifest(m);
    auto result = bundle::load(dir.path());
    ASSERT_TRUE(result) << result.problem().message();
    const engine::Library& lib = *result.value();
    const auto& words = lib.sounds.at("tone").words;
    ASSERT_TRUE(words);
    ASSERT_EQ(words->sentences.size(), 1u);
    EXPECT_EQ(words->sentences[0].turnEnd, 100);
    EXPECT_EQ(words->sentences[0].words[1], (engine::TimedWord{3, 5, 40, 90}));
    // Depth 3 is the highest in main, so the added text is last once the placements are sorted.
    const engine::Placement& text = lib.symbol("main")->placements.back();
    EXPECT_EQ(text.text.readAlong.mode, engine::ReadAlong::Mode::Words);
    // The names in the manifest become pointers to the library's own sound entries, so they are
    // compared by address with the entry for tone.
    EXPECT_EQ(text.text.readAlong.soundRefs, (std::vector<const engine::SoundAsset*>{&lib.sounds.at("tone")}));
    // A colour of six digits gets full opacity: ffe066 is 255, 224, 102 with alpha 255.
    EXPECT_EQ(text.text.readAlong.box, (engine::Color{255, 224, 102, 255}));
}

// The web page hands the module the manifest before the words file: the course loads without
// the timings, which are read, with the same checks, once the file came.
TEST(Loader, ReadsWordTimingsThatCameAfterTheManifest) {
    const std::string good = R"({"format": 1, "clips": {"tone": [{"text": "Go on.", "start": 0, "end": 90, "words": [[0, 2, 0, 40]]}]}})";
    const std::string bad = R"({"format": 1, "clips": {"hum": []}})";
    // Both rounds load the same manifest and differ only in the words file that arrives late, so
    // the failing round shows that the late reading refuses an unknown sound just as a normal load
    // does.
    for (const bool arrivesWhole : {true, false}) {
        const std::string& words = arrivesWhole ? good : bad;
        BundleDir dir("late-words");
        json m = baseManifest();
        m["words"] = "words.json";
        dir.manifest(m);
        auto reader = std::make_shared<bundle::MemoryReader>();
        // Only the words file may be outstanding; the manifest and the sound have to be in memory
        // before load is called.
        for (const char* name : {"manifest.json", "tone.wav"}) {
            bundle::Bytes bytes;
            ASSERT_TRUE(bundle::readWholeFile(dir.path() + "/" + name, bytes));
            reader->add(name, std::move(bytes));
        }
        // Announcing the file is what lets the load succeed without it. The library then carries
        // the name in wordsToCome and its sounds have no words yet.
        reader->expect("words.json");
        auto result = bundle::load(reader);
        ASSERT_TRUE(result) << result.problem().message();
        engine::Library& lib = *result.value();
        EXPECT_FALSE(lib.sounds.at("tone").words);
        EXPECT_EQ(lib.wordsToCome, "words.json");

        // The bytes have to be added before loadWords, which looks them up in the same reader.
        reader->add("words.json", bundle::Bytes(words.begin(), words.end()));
        const engine::Status read = bundle::loadWords(lib, reader);
        // The name is cleared whether or not the file was good, so a bad words file is not left
        // waiting to be read again.
        EXPECT_TRUE(lib.wordsToCome.empty());
        if (arrivesWhole) {
            ASSERT_TRUE(read) << read.problem().message();
            ASSERT_TRUE(lib.sounds.at("tone").words);
            EXPECT_EQ(lib.sounds.at("tone").words->sentences[0].words[0], (engine::TimedWord{0, 2, 0, 40}));
        } else {
            ASSERT_FALSE(read);
            EXPECT_EQ(read.problem().file, "words.json");
            EXPECT_NE(read.problem().message().find("'hum', which is not defined"), std::string::npos) << read.problem().message();
        }
    }
}

TEST(Loader, ReadsAWellFormedBundle) {
    BundleDir dir("good");
    dir.manifest(baseManifest());
    auto result = bundle::load(dir.path());
    ASSERT_TRUE(result) << result.problem().message();
    const engine::Library& lib = *result.value();
    EXPECT_EQ(lib.rootSymbol, "main");
    const engine::Symbol* main = lib.symbol("main");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->frameCount, 10);
    EXPECT_EQ(main->labelOf(10), "end");
    // A frame without a label gives an empty string, not an error.
    EXPECT_EQ(main->labelOf(5), "");
    // Placements come sorted by depth, children resolved, poses animated between keys.
    ASSERT_EQ(main->placements.size(), 2u);
    EXPECT_EQ(main->placements[0].kind, engine::Placement::Kind::Shape);
    // The last two digits of an eight-digit colour are its alpha: 80 in hexadecimal is 128.
    EXPECT_EQ(main->placements[0].shape.fill, (engine::Color{255, 0, 0, 128}));
    // The shape has no starting pose, so x runs from 0 on frame 1 to 40 on frame 5. Frame 3 is
    // halfway, which gives 20.
    EXPECT_FLOAT_EQ(main->placements[0].poseAt(3).x, 20);
    // The reference points at the very symbol the library returns by name, not at a copy.
    EXPECT_EQ(main->placements[1].symbolRef, lib.symbol("track"));
    const engine::Symbol* track = lib.symbol("track");
    EXPECT_EQ(track->frameSet("cue"), (std::vector<int>{12, 30}));
    ASSERT_EQ(track->sounds.size(), 1u);
    EXPECT_EQ(track->sounds[0].soundRef->source->frames(), 4410);
    EXPECT_EQ(lib.symbol("button")->kind, engine::Symbol::Kind::Button);
    EXPECT_TRUE(lib.symbol("field")->textField.editable);
    EXPECT_DOUBLE_EQ(lib.symbol("slider")->slider.value, 0.5);
}

// One way to spoil the base manifest, run as a test of its own. The name also becomes part of the
// test's name and of its folder, so it must be unique and made of letters, digits and underscores.
struct BrokenCase {
    const char* name;
    // Called when the folder and its tone exist but the manifest is not yet written: it changes
    // the JSON in place and may put further files into the folder.
    std::function<void(json&, const BundleDir&)> breakIt;
    std::vector<std::string> mentions;  // what the message must name
};

// Each case should break one thing only, because the loader reports a single problem and a second
// fault could be the one named. Cases that need no extra file leave the folder parameter unnamed.
const std::vector<BrokenCase> kBrokenCases = {
    {"format", [](json& m, auto&) { m["format"] = 2; }, {"field 'format'"}},
    {"root", [](json& m, auto&) { m["root"] = "nowhere"; }, {"field 'root'", "nowhere"}},
    {"frames_type", [](json& m, auto&) { m["symbols"]["main"]["frames"] = "ten"; }, {"symbol 'main'", "field 'frames'"}},
    {"label_outside", [](json& m, auto&) { m["symbols"]["track"]["labels"]["late"] = 31; },
     {"symbol 'track'", "field 'labels.late'", "31"}},
    {"two_labels", [](json& m, auto&) { m["symbols"]["track"]["labels"]["again"] = 2; },
     {"symbol 'track'", "already carries label"}},
    {"unknown_child_symbol", [](json& m, auto&) { m["symbols"]["main"]["placements"][0]["symbol"] = "ghost"; },
     {"symbol 'main'", "ghost"}},
    {"span_outside", [](json& m, auto&) { m["symbols"]["main"]["placements"][0]["to"] = 11; },
     {"symbol 'main'", "field 'placements[0].from'"}},
    {"two_kinds", [](json& m, auto&) { m["symbols"]["main"]["placements"][1]["text"] = {{"text", "x"}}; },
     {"symbol 'main'", "placements[1]", "exactly one"}},
    {"bad_colour", [](json& m, auto&) { m["symbols"]["main"]["placements"][1]["shape"]["fill"] = "red"; },
     {"symbol 'main'", "placements[1].shape.fill", "red"}},
    {"cue_outside", [](json& m, auto&) { m["symbols"]["track"]["frameSets"]["cue"].push_back(99); },
     {"symbol 'track'", "frameSets.cue", "99"}},
    {"unknown_sound", [](json& m, auto&) { m["symbols"]["track"]["sounds"][0]["sound"] = "hum"; },
     {"symbol 'track'", "sounds[0].sound", "hum"}},
    {"missing_file", [](json& m, auto&) { m["sounds"]["tone"]["file"] = "gone.wav"; },
     {"field 'sounds.tone.file'", "gone.wav", "does not exist"}},
    {"parent_path", [](json& m, auto&) { m["sounds"]["tone"]["file"] = "../tone.wav"; },
     {"field 'sounds.tone.file'", "leaves the bundle"}},
    {"absolute_path", [](json& m, auto&) { m["sounds"]["tone"]["file"] = "/etc/hostname"; },
     {"field 'sounds.tone.file'", "relative path"}},
    {"link_outside",
     [](json& m, const BundleDir& d) {
         // The name in the manifest is relative and has no parent step, so only following the link
         // shows where it leads.
         fs::create_symlink("/etc/hostname", fs::path(d.path()) / "sneaky.wav");
         m["sounds"]["tone"]["file"] = "sneaky.wav";
     },
     {"field 'sounds.tone.file'", "leads outside"}},
    {"folder_link_outside",
     [](json& m, const BundleDir& d) {
         // Here the link is a folder in the middle of the path and the last part is an ordinary
         // file, so checking the last part alone would not notice.
         fs::create_directory_symlink("/etc", fs::path(d.path()) / "voice");
         m["sounds"]["tone"]["file"] = "voice/hostname";
     },
     {"field 'sounds.tone.file'", "leads outside"}},
    {"not_audio",
     [](json& m, const BundleDir& d) {
         // The name ends in .wav, yet the content decides what the file is.
         d.write("noise.wav", "this is no sound");
         m["sounds"]["tone"]["file"] = "noise.wav";
     },
     {"field 'sounds.tone.file'", "neither an Ogg Vorbis nor a WAV"}},
    {"wrong_rate",
     [](json& m, const BundleDir& d) {
         // A proper mono WAV of 100 samples, so its rate is the only thing to object to.
         bundle::writeWav(d.path() + "/slow.wav", std::vector<float>(100), 1, 22050);
         m["sounds"]["tone"]["file"] = "slow.wav";
     },
     {"field 'sounds.tone.file'", "22050"}},
    {"button_without_look", [](json& m, auto&) { m["symbols"]["button"].erase("up"); }, {"symbol 'button'", "field 'up'"}},
    {"slider_range", [](json& m, auto&) { m["symbols"]["slider"]["value"] = 2; }, {"symbol 'slider'", "field 'value'"}},
    {"unknown_kind", [](json& m, auto&) { m["symbols"]["field"]["kind"] = "dial"; }, {"symbol 'field'", "dial"}},
    {"places_itself", [](json& m, auto&) { m["symbols"]["track"]["placements"] = json::parse(R"([{"child": "again", "symbol": "main"}])"); },
     {"symbol 'main'", "places itself", "main > track > main"}},
    {"too_many_frames", [](json& m, auto&) { m["symbols"]["track"]["frames"] = 2000000000; }, {"symbol 'track'", "field 'frames'"}},
    {"label_beyond_int", [](json& m, auto&) { m["symbols"]["track"]["labels"]["far"] = 4294967298LL; },
     {"symbol 'track'", "field 'labels.far'"}},
    {"damaged_font",
     [](json& m, const BundleDir& d) {
         // The length is given because the data contains zero bytes; without it the string would
         // end at the first one and be empty.
         d.write("bad.ttf", std::string("\x00\x01\x00\x00\xff\xff\x00\x00\x00\x00\x00\x00", 12));
         m["fonts"] = {{"body", {{"file", "bad.ttf"}}}};
     },
     {"field 'fonts.body.file'", "is not a readable font"}},
    {"atlas_not_png", [](json& m, const BundleDir& d) {
         d.write("art.bmp", "BM");
         m["atlases"] = json::parse(R"([{"file": "art.bmp", "width": 1, "height": 1}])");
     },
     {"field 'atlases[0].file'", "not a PNG image"}},
    {"no_frame_rate", [](json& m, auto&) { m.erase("frameRate"); }, {"field 'frameRate'", "is missing"}},
    {"no_width", [](json& m, auto&) { m.erase("width"); }, {"field 'width'", "is missing"}},
    {"no_height", [](json& m, auto&) { m.erase("height"); }, {"field 'height'", "is missing"}},
    // An object is named as itself, not as the prefix of its fields.
    {"font_not_an_object", [](json& m, auto&) { m["fonts"] = {{"body", 3}}; }, {"field 'fonts.body':", "must be an object"}},
    {"hit_word", [](json& m, auto&) { m["symbols"]["main"]["placements"][1]["hit"] = "yes"; },
     {"symbol 'main'", "field 'placements[1].hit'", "\"cover\""}},
    {"child_covers", [](json& m, auto&) { m["symbols"]["main"]["placements"][0]["hit"] = "cover"; },
     {"symbol 'main'", "field 'placements[0].hit'", "only a drawing"}},
    {"atlas_size", [](json& m, const BundleDir& d) {
         // A valid 1 x 1 PNG stated as 2 x 2.
         const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 'I', 'H', 'D', 'R',
                                      0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0, 0x1f, 0x15, 0xc4, 0x89};
         // The array ends right after the image header, with no picture data behind it, so the 1 x
         // 1 in the message can only come from that header.
         d.write("art.png", std::string(reinterpret_cast<const char*>(png), sizeof png));
         m["atlases"] = json::parse(R"([{"file": "art.png", "width": 2, "height": 2}])");
     },
     {"field 'atlases[0].width'", "1 x 1"}},
    {"atlas_too_large", [](json& m, const BundleDir& d) {
         // A header stating 16384 x 16384: refused before anything is read or allocated.
         std::string png = readSeed("atlas/rgba-4x4.png").substr(0, 33);
         // Bytes 16 to 23 of a PNG are its width and height, four bytes each with the highest
         // first, so 00 00 40 00 is 16384. The string's length is stated because it begins with a
         // zero byte. Cutting the seed at 33 bytes leaves the signature and the header alone.
         png.replace(16, 8, std::string("\0\0\x40\0\0\0\x40\0", 8));
         d.write("art.png", png);
         m["atlases"] = json::parse(R"([{"file": "art.png", "width": 16384, "height": 16384}])");
     },
     {"field 'atlases[0].file'", "16384 x 16384", "4096 x 4096"}},
    {"sound_of_two_streams", [](json& m, const BundleDir& d) {
         d.write("two.ogg", readSeed("ogg/refused-second-stream-leaked.ogg"));
         m["sounds"]["tone"]["file"] = "two.ogg";
     },
     {"field 'sounds.tone.file'", "more than one stream"}},
    {"folder_as_file", [](json& m, const BundleDir& d) {
         // The path exists and stays inside the bundle, so the message has to say it is a folder
         // and not that it is missing.
         fs::create_directory(fs::path(d.path()) / "voice.wav");
         m["sounds"]["tone"]["file"] = "voice.wav";
     },
     {"field 'sounds.tone.file'", "'voice.wav', which is a folder"}},
    // Word timings: their own file, named in the message with the field at fault.
    {"words_of_an_unknown_sound", [](json& m, const BundleDir& d) {
         // The list of sentences is empty, so it is the unknown name itself that is refused.
         d.write("words.json", R"({"format": 1, "clips": {"hum": []}})");
         m["words"] = "words.json";
     },
     {"words.json", "field 'clips.hum'", "'hum', which is not defined"}},
    {"word_beyond_its_sentence", [](json& m, const BundleDir& d) {
         // "Go on." has 6 characters. The first word fits, while the second ends at 9, hence
         // words[1] in the field.
         d.write("words.json", R"({"format": 1, "clips": {"tone": [{"text": "Go on.", "start": 0, "end": 90,
                                   "words": [[0, 2, 0, 40], [3, 9, 40, 90]]}]}})");
         m["words"] = "words.json";
     },
     {"words.json", "field 'clips.tone[0].words[1]'", "span of the sentence's 6"}},
    {"word_times_backwards", [](json& m, const BundleDir& d) {
         // Both times lie within the sentence's 0 to 90; only their order is wrong, as the word
         // starts at 90 and ends at 40.
         d.write("words.json", R"({"format": 1, "clips": {"tone": [{"text": "Go", "start": 0, "end": 90, "words": [[0, 2, 90, 40]]}]}})");
         m["words"] = "words.json";
     },
     {"words.json", "field 'clips.tone[0].words[0]'", "forwards"}},
    {"words_key_twice", [](json& m, const BundleDir& d) {
         // Written as text because a json object cannot hold the same key twice.
         d.write("words.json", R"({"format": 1, "clips": {"tone": [{"text": "Go", "start": 0, "start": 5, "end": 90, "words": []}]}})");
         m["words"] = "words.json";
     },
     {"words.json", "field 'clips.tone[0].start'", "is given twice"}},
    {"words_file_missing", [](json& m, auto&) { m["words"] = "gone.json"; }, {"field 'words'", "gone.json"}},
    {"reads_along_with_an_unknown_sound", [](json& m, auto&) {
         m["symbols"]["main"]["placements"].push_back(json::parse(R"({"depth": 3, "text": {"text": "Go",
             "readAlong": {"mode": "words", "sounds": ["hum"]}}})"));
     },
     {"symbol 'main'", "readAlong.sounds", "'hum'"}},
    {"reads_along_how", [](json& m, auto&) {
         // The sound exists here, so the unknown mode is the only fault.
         m["symbols"]["main"]["placements"].push_back(json::parse(R"({"depth": 3, "text": {"text": "Go",
             "readAlong": {"mode": "karaoke", "sounds": ["tone"]}}})"));
     },
     {"symbol 'main'", "readAlong.mode", "karaoke"}},
    // The message names the place, and never repeats a value that may be huge or deep.
    {"frame_set_holds_a_list", [](json& m, auto&) { m["symbols"]["track"]["frameSets"]["cue"] = json::parse("[12, [1, 2, 3]]"); },
     {"symbol 'track'", "field 'frameSets.cue[1]'", "must be a frame number, not a list"}},
    {"chain_of_symbols", [](json& m, auto&) {
         // 60000 symbols, each placing the next: deeper than any clip tree may be.
         for (int i = 0; i < 60000; ++i)
             m["symbols"]["s" + std::to_string(i)]["placements"] =
                 json::array({{{"child", "next"}, {"symbol", "s" + std::to_string(i + 1)}}});
         // The last link of the chain places s60000, which has to exist or the case would fail as
         // an unknown symbol. Main places none of these symbols, so the depth limit must hold for
         // symbols the root never reaches too.
         m["symbols"]["s60000"] = json::object();
     },
     {"nests clips", "at most 200"}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BrokenCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenBundle : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenBundle, IsRefusedWithAMessageNamingThePlace) {
    const BrokenCase& c = GetParam();
    BundleDir dir(c.name);
    json m = baseManifest();
    // This has to come before the manifest is written, since it changes m and the loader sees only
    // what is on disk.
    c.breakIt(m, dir);
    dir.manifest(m);
    auto result = bundle::load(dir.path());
    // An assertion rather than an expectation: the lines below ask for the problem, which is there
    // only when the load was refused.
    ASSERT_FALSE(result);
    // The file at fault: the manifest, or the file a case names first (the word timings).
    const std::string file = c.mentions.front().ends_with(".json") ? c.mentions.front() : "manifest.json";
    EXPECT_NE(result.problem().message().find(file), std::string::npos) << result.problem().message();
    // Every fragment is looked for on its own, so a case fixes what is named but neither the order
    // nor the full wording.
    for (const auto& word : c.mentions) EXPECT_NE(result.problem().message().find(word), std::string::npos) << result.problem().message();
}

// The generator uses the case name as the suffix, so one case can be picked with a test filter
// instead of by its index.
INSTANTIATE_TEST_SUITE_P(Loader, BrokenBundle, testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The problem keeps its parts apart, and its message joins them as the programs print it.
TEST(Loader, NamesTheFileTheSymbolAndTheFieldApart) {
    BundleDir dir("parts");
    json m = baseManifest();
    m["symbols"]["track"]["labels"]["late"] = 31;
    dir.manifest(m);
    auto result = bundle::load(dir.path());
    ASSERT_FALSE(result);
    const engine::Problem& p = result.problem();
    // Loaded from a folder, the problem carries the full path of the manifest; a reader in memory
    // gives the bare name, as the late words file shows.
    const std::string file = (fs::path(dir.path()) / "manifest.json").string();
    EXPECT_EQ(p.file, file);
    EXPECT_EQ(p.symbol, "track");
    EXPECT_EQ(p.field, "labels.late");
    EXPECT_EQ(p.what, "frame 31 lies outside frames 1 to 30");
    // File, symbol, field and description are joined by a colon and a space, with the symbol and
    // the field in quotes.
    EXPECT_EQ(p.message(), file + ": symbol 'track': field 'labels.late': frame 31 lies outside frames 1 to 30");
}

// A colon is an ordinary character of a file name; a clip's frame count costs nothing by
// itself (its labels are kept by frame, not per frame).
TEST(Loader, ReadsColonsInNamesAndLongClips) {
    BundleDir dir("colon-long");
    fs::copy_file(fs::path(dir.path()) / "tone.wav", fs::path(dir.path()) / "take:1.wav");
    json m = baseManifest();
    m["sounds"]["tone"]["file"] = "take:1.wav";
    // Four million frames are accepted, while the two thousand million of the too_many_frames case
    // are refused; the limit lies somewhere between. The label goes on the very last frame to test
    // the edge of the range.
    m["symbols"]["track"]["frames"] = 4000000;
    m["symbols"]["track"]["labels"]["last"] = 4000000;
    dir.manifest(m);
    auto result = bundle::load(dir.path());
    ASSERT_TRUE(result) << result.problem().message();
    const engine::Symbol* track = result.value()->symbol("track");
    EXPECT_EQ(track->labelOf(4000000), "last");
    EXPECT_EQ(track->labelOf(2), "s1");
    EXPECT_EQ(track->labelOf(3), "");
}

// A value nested 100000 deep in a frame set: refused before the reader's recursion meets it.
TEST(Loader, RefusesDeepNestingBeforeReadingIt) {
    BundleDir dir("deep");
    std::string text = baseManifest().dump();
    const std::string cue = "\"cue\":[12,30]";
    // Guards the splice below: if the dump were spaced or ordered differently, the test would stop
    // here instead of calling replace with an invalid position.
    ASSERT_NE(text.find(cue), std::string::npos);
    // Spliced in as text, so the test itself never has to build or write out a json value nested
    // 100000 deep.
    text.replace(text.find(cue), cue.size(), "\"cue\":" + std::string(100000, '[') + std::string(100000, ']'));
    dir.write("manifest.json", text);
    auto result = bundle::load(dir.path());
    ASSERT_FALSE(result);
    EXPECT_NE(result.problem().message().find("manifest.json: values nest more than 64 deep"), std::string::npos) << result.problem().message();
    // Brackets inside strings are text, not nesting.
    json m = baseManifest();
    // The button's text becomes 1000 open brackets, far beyond the limit of 64, and the bundle
    // must still load.
    m["symbols"]["button"]["up"][0]["text"]["text"] = std::string(1000, '[');
    dir.manifest(m);
    EXPECT_TRUE(bundle::load(dir.path()));
}

// A key given twice is refused wherever it stands, named as the reader names its fields; JSON
// would let the last one win without a word.
TEST(Loader, RefusesAKeyGivenTwice) {
    // The first piece of text is looked up in the dumped manifest and its first occurrence
    // replaced by the second. It must therefore match the compact form and occur first in the
    // place the message names: "frames":10 is found in main because track has 30.
    struct Twice {
        const char* once;
        const char* twice;
        const char* message;
    };
    // In the last case both values are 30, the one added and the one already there, so even a
    // harmless repetition is refused.
    const Twice cases[] = {
        {"\"frameRate\":24", "\"frameRate\":24,\"frameRate\":30", "field 'frameRate': is given twice"},
        {"\"frames\":10", "\"frames\":10,\"frames\":12", "symbol 'main': field 'frames': is given twice"},
        {"\"pose\":{\"x\":5}", "\"pose\":{\"x\":5,\"x\":6}", "symbol 'main': field 'placements[0].pose.x': is given twice"},
        {"\"track\":{", "\"track\":{\"frames\":30,", "symbol 'track': field 'frames': is given twice"},
    };
    for (const Twice& c : cases) {
        BundleDir dir("twice");
        std::string text = baseManifest().dump();
        ASSERT_NE(text.find(c.once), std::string::npos) << c.once;
        text.replace(text.find(c.once), std::string(c.once).size(), c.twice);
        // Uses write and not manifest, because going through a json object would drop the repeated
        // key.
        dir.write("manifest.json", text);
        auto result = bundle::load(dir.path());
        ASSERT_FALSE(result) << c.twice;
        EXPECT_NE(result.problem().message().find(c.message), std::string::npos) << result.problem().message();
    }
}

// The icon is decoded for a window; a browser's page, which shows its own, has it checked only.
TEST(Loader, DecodesTheIconOnlyWhenAsked) {
    BundleDir dir("icon");
    dir.write("icon.png", readSeed("atlas/rgba-4x4.png"));
    dir.write("icon.txt", "no picture");
    json m = baseManifest();
    for (const char* file : {"icon.png", "icon.txt"}) {
        m["icon"] = file;
        dir.manifest(m);
        for (const bool icon : {true, false}) {
            // The same folder is loaded with and without the option, so that the option is the
            // only difference between the two results.
            auto result = bundle::load(std::make_shared<bundle::FolderReader>(dir.path()), {.icon = icon});
            // The text file is refused in both rounds: leaving out the decoding does not leave out
            // the check that it is a PNG.
            if (std::string(file) == "icon.txt") {
                ASSERT_FALSE(result) << icon;
                EXPECT_NE(result.problem().message().find("field 'icon': is not a PNG image"), std::string::npos)
                    << result.problem().message();
                continue;
            }
            ASSERT_TRUE(result) << result.problem().message();
            EXPECT_EQ(result.value()->icon.width, icon ? 4 : 0);
            // 4 x 4 pixels of 4 bytes make 64. When not asked for, the icon stays empty, with
            // width 0, although the load succeeds.
            EXPECT_EQ(result.value()->icon.rgba.size(), icon ? 64u : 0u);
        }
    }
}

// An atlas is known by the PNG signature, whatever its name.
TEST(Loader, KnowsAnAtlasByItsSignature) {
    BundleDir dir("signature");
    // A PNG under an ending that says nothing about it, the counterpart to the art.bmp case above,
    // which is refused for its content.
    dir.write("art.img", readSeed("atlas/rgba-4x4.png"));
    json m = baseManifest();
    m["atlases"] = json::parse(R"([{"file": "art.img", "width": 4, "height": 4}])");
    dir.manifest(m);
    auto result = bundle::load(dir.path());
    ASSERT_TRUE(result) << result.problem().message();
    EXPECT_EQ(result.value()->atlases.at(0).file, "art.img");
}

// A course's loader holds the bundle to what its logic says it needs of the content: the
// first need it misses refuses it, naming the symbol and the field. A bundle holding none of
// the symbols the logic binds to is another program's and loads as it is.
TEST(Loader, RefusesABundleThatLacksWhatTheLogicNeeds) {
    engine::LogicRegistry logic;
    // The logic asks for main with 10 frames and the label end on frame 10, and in it a child
    // track on frames 1 to 10, a clip of the symbol track that has a label s1. The base manifest
    // meets all of this.
    logic.addNeeds({"main", 10, {{"end", 10}}, {{"track", 1, 10, engine::Symbol::Kind::Clip, "track", false, {"s1"}}}});
    struct Lack {
        const char* name;
        std::function<void(json&)> breakIt;
        // Null marks the case that must load; otherwise this is the text the message has to
        // contain.
        const char* message;
    };
    const Lack cases[] = {
        {"fits", [](json&) {}, nullptr},
        {"label_moved", [](json& m) { m["symbols"]["main"]["labels"]["end"] = 9; }, "symbol 'main': field 'labels.end': lacks what its logic needs: label 'end' must stand on frame 10"},
        {"label_gone", [](json& m) { m["symbols"]["main"]["labels"].erase("end"); }, "symbol 'main': field 'labels': lacks what its logic needs: no label 'end'"},
        {"child_renamed", [](json& m) { m["symbols"]["main"]["placements"][0]["child"] = "trak"; }, "symbol 'main': field 'placements': lacks what its logic needs: 'track' not placed on frame 1"},
        {"child_label_gone", [](json& m) { m["symbols"]["track"]["labels"].erase("s1"); }, "symbol 'track': field 'labels': lacks what its logic needs: no label 's1'"},
        {"frames", [](json& m) { m["symbols"]["main"]["frames"] = 11; }, "symbol 'main': field 'frames': lacks what its logic needs"},
    };
    for (const Lack& c : cases) {
        BundleDir dir(c.name);
        json m = baseManifest();
        c.breakIt(m);
        dir.manifest(m);
        // Every changed manifest is still well formed and loads without the logic. That proves the
        // refusal below comes from the needs and not from a fault in the bundle.
        EXPECT_TRUE(bundle::load(dir.path())) << c.name << ": the plain loader checks no logic";
        auto result = bundle::load(dir.path(), logic);
        if (!c.message) {
            EXPECT_TRUE(result) << result.problem().message();
            continue;
        }
        ASSERT_FALSE(result) << c.name;
        EXPECT_NE(result.problem().message().find(c.message), std::string::npos) << result.problem().message();
        EXPECT_NE(result.problem().message().find("manifest.json"), std::string::npos) << result.problem().message();
    }
    engine::LogicRegistry other;
    // The manifest has no symbol called elsewhere, so nothing here binds to this logic and its
    // needs are not applied.
    other.addNeeds({"elsewhere", 3, {}, {}});
    BundleDir dir("another-course");
    dir.manifest(baseManifest());
    EXPECT_TRUE(bundle::load(dir.path(), other));
}

TEST(Loader, RefusesAFolderWithoutManifestOrWithBrokenJson) {
    BundleDir dir("json");
    // The folder holds only the tone at this point, so the manifest itself is what cannot be
    // opened.
    auto missing = bundle::load(dir.path());
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.problem().message().find("cannot be opened"), std::string::npos);
    // Cut off inside the symbols object: every token so far is fine, and only the early end makes
    // it invalid.
    dir.write("manifest.json", "{\"format\": 1, \"symbols\": {");
    auto broken = bundle::load(dir.path());
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.problem().message().find("not valid JSON"), std::string::npos) << broken.problem().message();
}

}  // namespace
