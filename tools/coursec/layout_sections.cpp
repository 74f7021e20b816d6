// The generated symbols, one generator a section of the course (generateSections runs them all):
//
//   ---- conversation ----
//   genTxtcon        the conversation text of every line, read along as it is spoken
//   genPersons       the speakers' portraits with their names
//   genTitles        each lesson's title bar
//   genScenes        the ten scene pictures, faded one into the next
//   ---- lessons, vocabulary, quiz, help ----
//   genLessonMenu    the lesson menu's ten entries
//   genVocabulary    the vocabulary pages, rows measured as the screen sets them (Measure)
//   genQuiz          the quiz pages
//   genHelp          the help pages
//   ---- grammar ----
//   lineSoundId, grammarSoundId    the bundle's sound ids of the narration
//   genGrammar       the slide decks with their captions, the badge and the close button
#include "layout_sections.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "contract.h"
#include "conversation/conversation_text.h"
#include "shell/main_timeline.h"
#include "engine/geometry.h"
#include "grammar/grammar_tables.h"
#include "vocabulary/vocabulary_pages.h"
#include "render/text_layout.h"

namespace fs = std::filesystem;

namespace coursec {

namespace {

std::string speakerName(const Course& c, const Line& l) {
    if (l.role == "nophoto") return "";
    const Speaker* s = c.speaker(l.lesson, l.role);
    return s ? s->name : l.role;
}

// ---- conversation ----

// The lit word: black ink on a light box, which reads under every text tint (black stays
// black under all three, and each tint leaves the box light).
ojson readAlong(const Style& st, const char* mode, const std::vector<std::string>& sounds) {
    return {{"mode", mode}, {"sounds", sounds}, {"ink", st.str("/readAlong/ink", "#000000")}, {"box", st.str("/readAlong/box", "#ffe066")},
            {"turn", st.str("/readAlong/turn", "Your turn:")}};
}

void genTxtcon(const Course& c, const Style& st, ojson& out) {
    const int frames = 330;
    ojson s = clip(frames);
    const double x = st.num("/txtcon/x", 0), y = st.num("/txtcon/y", 0), w = st.num("/txtcon/w", 880);
    const double size = st.num("/txtcon/size", 32);
    const std::string colour = st.str("/txtcon/color", kTextColour);
    const std::string nameColour = st.str("/txtcon/nameColor", "#ffffff");
    auto& P = s["placements"];
    P.push_back(child(0, 1, frames, "a1", "txtcon_mark", x - 8, y - 6));
    auto lines = c.allLines();
    int n = 0;
    for (const Line* l : lines) {
        ++n;
        if (n > contract::kLines) break;
        const std::string name = speakerName(c, *l);
        double sz = l->text.size() > 120 ? size * 0.8 : l->text.size() > 80 ? size * 0.9 : size;
        double ty = name.empty() ? y + 14 : y + 34;
        if (!name.empty()) {
            P.push_back(place(1, n, n, text(name, x + 2, y + 2, w, 30, 22, "#000000", "bold")));
            P.push_back(place(2, n, n, text(name, x, y, w, 30, 22, nameColour, "bold")));
        }
        // A black shadow under the text keeps every tint readable: black stays black under all three.
        P.push_back(place(3, n, n, text(l->text, x + 2, ty + 2, w, 120, sz, "#000000", "bold", "left", 1.2)));
        ojson shown = place(4, n, n, text(l->text, x, ty, w, 120, sz, colour, "bold", "left", 1.2));
        shown["text"]["readAlong"] = readAlong(st, "words", {lineSoundId(n)});
        P.push_back(shown);
    }
    // Who speaks travels with the clip: "portrait:LABEL" lists the lines shown with that
    // portrait. (The title lines are the logic's own: it computes them from its lesson table.)
    std::map<std::string, std::vector<int>> byPortrait;
    for (const auto& l : c.lessons) {
        if (l.lines.empty()) continue;
        if (l.number >= 2) s["labels"]["l" + std::to_string(l.number)] = l.lines.front().number;
        for (const auto& line : l.lines)
            if (line.number <= contract::kLines) byPortrait["portrait:" + line.portrait].push_back(line.number);
    }
    for (const auto& [k, v] : byPortrait) s["frameSets"][k] = v;
    // The welcome shown before any lesson is chosen, on the start-up frame.
    const std::string welcome = st.str("/txtcon/welcome", "Welcome! Choose a lesson on the right, or press Play to start with lesson 1.");
    P.push_back(place(3, conversation::txtcon_3::kStartupFrame, conversation::txtcon_3::kStartupFrame, text(welcome, x + 2, y + 16, w, 120, size, "#000000", "bold", "left", 1.2)));
    P.push_back(place(4, conversation::txtcon_3::kStartupFrame, conversation::txtcon_3::kStartupFrame, text(welcome, x, y + 14, w, 120, size, colour, "bold", "left", 1.2)));
    out["txtcon_3"] = s;
    ojson mark = clip(1);
    mark["placements"].push_back(place(1, 1, 1, shape("roundrect", 0, 0, 6, 112, st.str("/txtcon/markColor", kMarkColour), 3)));
    out["txtcon_mark"] = mark;
}

void genPersons(const Course& c, ojson& out) {
    std::vector<std::pair<std::string, std::string>> portraits;  // label, name
    for (const auto& l : c.lessons)
        for (const auto& sp : l.speakers) portraits.push_back({"l" + std::to_string(l.number) + sp.role, sp.name});
    const int frames = 2 + int(portraits.size());
    ojson s = clip(frames);
    auto& P = s["placements"];
    P.push_back(place(0, 1, frames, shape("roundrect", 0, 0, 256, 256, "#1e293b", 24)));
    // Frame 1: a neutral picture before any line is spoken.
    P.push_back(place(1, 1, 1, shape("ellipse", 88, 52, 80, 90, "#475569")));
    P.push_back(place(1, 1, 1, shape("roundrect", 52, 150, 152, 80, "#475569", 40)));
    P.push_back(place(2, 1, 1, text("Listen and read", 0, 226, 256, 30, 18, "#cbd5e1", "body", "centre")));
    // Frame 2: lines without a speaker.
    s["labels"]["nophoto"] = 2;
    P.push_back(place(1, 2, 2, bitmap("portrait_narrator", 28, 8, 200, 200)));
    P.push_back(place(2, 2, 2, text("Narrator", 0, 212, 256, 34, 22, "#ffffff", "bold", "centre")));
    int f = 3;
    for (const auto& [label, name] : portraits) {
        s["labels"][label] = f;
        P.push_back(place(1, f, f, bitmap("portrait_" + label, 28, 8, 200, 200)));
        P.push_back(place(2, f, f, text(name, 0, 212, 256, 34, 22, "#ffffff", "bold", "centre")));
        ++f;
    }
    out["persons_portraits"] = s;
}

void genTitles(const Course& c, ojson& out) {
    ojson s = clip(15);
    auto& P = s["placements"];
    P.push_back(place(0, 1, 15, shape("rect", 0, 0, 640, 56, "#0f172acc")));
    for (const auto& l : c.lessons) {
        if (l.number < 1 || l.number > 10) continue;
        // Room for "Lesson 10" and a clear gap before the title.
        P.push_back(place(1, l.number, l.number, text("Lesson " + std::to_string(l.number), 20, 14, 130, 30, 20, "#38bdf8", "bold")));
        P.push_back(place(1, l.number, l.number, text(l.title, 162, 10, 460, 36, 28, "#ffffff", "bold")));
    }
    P.push_back(place(1, 11, 15, text(c.title + ": ten lessons", 20, 12, 600, 34, 26, "#ffffff", "bold")));
    out["lessontitel_271"] = s;
}

void genScenes(const Course& c, ojson& out) {
    // The ten scenes, one after another; the clip rests on the first until a lesson choice
    // sends it to another's label. Each label stands after its picture has faded in, so
    // stopping on a label shows that picture whole.
    const int each = 120, fadeIn = 12;
    const int count = std::max<int>(1, int(c.lessons.size()));
    ojson s = clip(each * count);
    auto& P = s["placements"];
    static const char* labels[] = {"L1", "L2", "L3", "L4", "L5", "L6", "l7", "l8", "l9", "l10"};
    for (int k = 0; k < count; ++k) {
        int from = k * each + 1, to = (k + 1) * each;
        ojson p = place(k + 1, from, std::min(to + fadeIn, each * count), bitmap("scene_" + std::to_string(c.lessons[k].number), 0, 0, 640, 360));
        if (k > 0) fade(p, from, from + fadeIn, 0, 1);
        P.push_back(p);
        if (k < 10) s["labels"][labels[k]] = from + fadeIn;
    }
    out["conver1_scenes"] = s;
}

// ---- lessons, vocabulary, quiz, help ----

void genLessonMenu(const Course& c, ojson& out) {
    ojson menu = clip(1);
    auto& P = menu["placements"];
    P.push_back(place(0, 1, 1, text("Lessons", 0, 0, 288, 28, 20, "#94a3b8", "bold")));
    for (const auto& l : c.lessons) {
        if (l.number < 1 || l.number > 10) continue;
        std::string sym = "lessonbtn_" + std::to_string(l.number);
        ojson face = ojson::array({text(std::to_string(l.number), 8, 6, 30, 22, 17, "#38bdf8", "bold", "centre"),
                                   text(l.title, 44, 6, 240, 22, 17, "#f1f5f9", "body")});
        out[sym] = glowLoop(288, 31, "#1e293b", "#38bdf8", 8, face, 96 + l.number * 4);
        P.push_back(child(1, 1, 1, "lesson" + std::to_string(l.number), sym, 0, 30 + (l.number - 1) * 35.0));
    }
    out["Symbol187_43"] = menu;
}

// Texts measured as the screen will set them, in the two typefaces the bundle carries; with
// no typeface to read (the compiler has said so), every text counts as one line.
class Measure {
public:
    explicit Measure(const std::string& fontDir) {
        for (auto [id, file] : kTypefaces) {
            std::ifstream in(fs::path(fontDir) / file, std::ios::binary);
            if (!in) continue;
            auto bytes = std::make_shared<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            library_.fonts[id] = {id, file, std::move(bytes)};
        }
        layouter_.init(library_);
    }
    // How many lines `text` takes in a box `width` wide.
    int lines(const std::string& text, double size, const char* font, double width) {
        engine::TextStyle style;
        style.font = font;
        style.size = float(size);
        render::TextLayout laid = layouter_.layout(text, style, {0, 0, float(width), 0}, true);
        return laid.font ? std::max(1, int(laid.lines.size())) : 1;
    }

private:
    engine::Library library_;
    render::TextLayouter layouter_;
};

// One vocabulary page: the words in two columns, row by row; a row is as high as the longer
// of its two entries, whose meaning and example wrap in their boxes and push what follows
// down, so no text runs into another.
void genVocabulary(const Course& c, const Style& st, Measure& measure, ojson& out, Problems& problems) {
    using Vocabulary = vocabulary::Symbol139_199;
    // The page's card and the room for its words, as layout/style.json "vocabulary" sets them
    // for a layout's stage (the desktop's by default).
    const engine::Rect card{float(st.num("/vocabulary/card/0", 140)), float(st.num("/vocabulary/card/1", 50)),
                            float(st.num("/vocabulary/card/2", 1000)), float(st.num("/vocabulary/card/3", 620))};
    const double left = card.x + 40, kTop = st.num("/vocabulary/top", 136), kBottom = st.num("/vocabulary/bottom", 650);
    const double kColumnWidth = st.num("/vocabulary/columnWidth", 460), kMeaningSize = st.num("/vocabulary/meaningSize", 15);
    const double kExampleSize = st.num("/vocabulary/exampleSize", 14), kLineHeight = 1.25;
    struct Entry {
        double word = 26, meaning = 0, example = 0;  // heights
        double height(double gap) const { return word + 1 + meaning + (example > 0 ? 1.25 + example : 0) + gap; }
    };
    ojson s = clip(Vocabulary::kAfterLastPage);
    auto& P = s["placements"];
    for (const auto& page : Vocabulary::kPages) {
        const int n = page.lesson;
        s["labels"][std::string(page.label)] = page.firstFrame;
        const struct { int first, open, last; } seg{page.firstFrame, page.openFrame, page.returnFrame};
        const int a = seg.first + 1, b = seg.last - 1;
        auto addFaded = [&](int depth, ojson drawing) {
            ojson p = place(depth, a, b, std::move(drawing));
            p["keys"] = ojson::array({{{"frame", a}, {"pose", {{"alpha", 0.0}, {"y", 24}}}},
                                      {{"frame", seg.open}, {"pose", {{"alpha", 1.0}, {"y", 0}}}},
                                      {{"frame", seg.open + 1}, {"pose", {{"alpha", 1.0}, {"y", 0}}}},
                                      {{"frame", b}, {"pose", {{"alpha", 0.0}, {"y", 24}}}}});
            P.push_back(p);
        };
        ojson dim = place(0, a, b, shape("rect", 0, 0, st.num("/vocabulary/stage/0", 1280), st.num("/vocabulary/stage/1", 720), "#020617d9"));
        dim["hit"] = "cover";  // the main screen takes no click or key while the page opens, stands open or closes
        dim["keys"] = ojson::array({{{"frame", a}, {"pose", {{"alpha", 0.0}}}}, {{"frame", seg.open}, {"pose", {{"alpha", 1.0}}}},
                                    {{"frame", seg.open + 1}, {"pose", {{"alpha", 1.0}}}}, {{"frame", b}, {"pose", {{"alpha", 0.0}}}}});
        P.push_back(dim);
        addFaded(1, shape("roundrect", card.x, card.y, card.w, card.h, "#f8fafc", 24));
        std::string title = "Words of lesson " + std::to_string(n);
        for (const auto& l : c.lessons) if (l.number == n) title += ": " + l.title;
        addFaded(2, text(title, left, card.y + 28, card.w - 140, 40, 30, "#0f172a", "bold"));
        auto it = c.vocabulary.find(n);
        if (it == c.vocabulary.end() || it->second.empty()) {
            addFaded(2, text("The word list of this lesson comes soon.", left, card.y + 100, card.w - 100, 40, 24, "#334155"));
        } else {
            const auto& words = it->second;
            const size_t shown = std::min<size_t>(words.size(), 16);
            const size_t perColumn = (shown + 1) / 2;
            // Room for an example under every meaning only while the rows are roomy enough.
            const double rowH = std::min(76.0, (kBottom - kTop - 14) / double(std::max<size_t>(1, perColumn)));
            const bool examples = rowH >= 70;
            // The space under a row of one-line entries, kept under every row.
            const double gap = rowH - Entry{26, kMeaningSize * kLineHeight, examples ? kExampleSize * kLineHeight : 0}.height(0);
            std::vector<Entry> entries(shown);
            for (size_t i = 0; i < shown; ++i) {
                entries[i].meaning = measure.lines(words[i].meaning, kMeaningSize, "body", kColumnWidth) * kMeaningSize * kLineHeight;
                if (examples)
                    entries[i].example = measure.lines(words[i].example, kExampleSize, "body", kColumnWidth) * kExampleSize * kLineHeight;
            }
            double y = kTop;
            for (size_t row = 0; row < perColumn; ++row) {
                double height = rowH;
                for (size_t i : {row, row + perColumn})
                    if (i < shown) height = std::max(height, entries[i].height(gap));
                for (size_t i : {row, row + perColumn}) {
                    if (i >= shown) continue;
                    const double x = i < perColumn ? left : left + kColumnWidth + 20;
                    const auto& w = words[i];
                    const Entry& e = entries[i];
                    addFaded(3, text(w.word + (w.pos.empty() ? "" : "  (" + w.pos + ")"), x, y, kColumnWidth - 10, e.word, 22, "#0369a1", "bold"));
                    addFaded(3, text(w.meaning, x, y + e.word + 1, kColumnWidth, e.meaning, kMeaningSize, "#1e293b"));
                    if (examples)
                        addFaded(3, text(w.example, x, y + e.word + 1 + e.meaning + 1.25, kColumnWidth, e.example, kExampleSize, "#475569"));
                }
                y += height;
            }
            if (y > kBottom)
                problems.push_back({.file = "vocabulary/lesson" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".txt",
                                    .what = "the words of lesson " + std::to_string(n) + " need " + std::to_string(int(y - kTop)) +
                                            " px of a page that has " + std::to_string(int(kBottom - kTop)) +
                                            ": shorten a meaning or an example"});
        }
        P.push_back(child(5, seg.open, seg.last - 1, std::string(Vocabulary::kExit), "exit_button", card.x + card.w - 56, card.y + 12));
    }
    s["placements"].push_back(place(0, vocabulary::Symbol139_199::kAfterLastPage, vocabulary::Symbol139_199::kAfterLastPage, shape("rect", 0, 0, 1, 1, "#00000000")));
    out["Symbol139_199"] = s;
}

void genQuiz(const Course& c, ojson& out) {
    ojson s = clip(21);
    auto& P = s["placements"];
    P.push_back(child(1, 1, 21, "ansewer", "quiz_mark", 850, 234));
    P.push_back(child(1, 1, 21, "nextp", "quiz_next", 880, 440));
    P.push_back(child(1, 2, 21, "prevp", "quiz_prev", 40, 440));
    for (int f = 1; f <= 21; ++f) {
        std::string page = "Page " + std::to_string(f) + " of 21";
        P.push_back(place(0, f, f, text(page, 40, 0, 300, 24, 18, "#64748b")));
    }
    int shown = 0;
    for (int n : contract::quizItems()) {
        ++shown;
        auto it = c.quiz.find(n);
        std::string prompt = it != c.quiz.end() ? it->second.prompt : "Item " + std::to_string(n) + ": ____";
        std::string answer = it != c.quiz.end() ? it->second.answer : "";
        const std::string N = std::to_string(n);
        P.push_back(place(0, n, n, text("Question " + std::to_string(shown) + " of 20", 40, 40, 600, 30, 22, "#0369a1", "bold")));
        P.push_back(place(0, n, n, text(prompt, 40, 84, 920, 110, 30, "#0f172a", "bold", "left", 1.25)));
        P.push_back(place(0, n, n, text("Your answer", 40, 206, 400, 24, 18, "#475569")));
        P.push_back(child(2, n, n, "input_txt" + N, "quiz_input", 40, 234));
        P.push_back(child(2, n, n, "s" + N, "quiz_check", 520, 234));
        P.push_back(child(2, n, n, "ca" + N, "quiz_show", 660, 234));
        P.push_back(place(0, n, n, text("Expected answer", 40, 310, 400, 24, 18, "#475569")));
        P.push_back(child(2, n, n, "c" + N, "quiz_shown", 40, 338));
        // The expected answer travels with the page as an invisible read-only field.
        std::string sym = "quiz_answer_" + N;
        out[sym] = {{"kind", "textfield"}, {"x", 0}, {"y", 0}, {"w", 10}, {"h", 10}, {"font", "body"}, {"size", 10},
                    {"color", "#00000000"}, {"text", answer}, {"editable", false}};
        ojson hidden = child(2, n, n, "answer" + N, sym, 0, 0);
        hidden["pose"]["alpha"] = 0;
        P.push_back(hidden);
    }
    std::string p11 = c.page11.empty() ? "Halfway there! Take a breath, then go on to the next page." : c.page11;
    P.push_back(place(0, 11, 11, text(p11, 40, 120, 920, 200, 32, "#0f172a", "bold", "left", 1.3)));
    out["Symbol1copy9_247"] = s;
}

void genHelp(const Course& c, ojson& out) {
    std::vector<std::string> pages = c.help;
    if (pages.empty()) pages = {"Choose a lesson on the right. Each line is read aloud; the next line follows after the pause you set with the clock."};
    ojson s = clip(int(pages.size()));
    auto& P = s["placements"];
    for (size_t i = 0; i < pages.size(); ++i) {
        int f = int(i) + 1;
        P.push_back(place(1, f, f, text("Help " + std::to_string(f) + "/" + std::to_string(pages.size()), 14, 8, 200, 20, 14, "#38bdf8", "bold")));
        double size = pages[i].size() > 280 ? 11.5 : pages[i].size() > 200 ? 12.5 : 14;
        P.push_back(place(1, f, f, text(pages[i], 14, 30, 266, 130, size, "#e2e8f0", "body", "left", 1.2)));
    }
    out["lessonmovie_help"] = s;
}

// ---- grammar ----

std::vector<std::string> deckSounds(const Course& c, const char* deck) {
    std::vector<std::string> ids;
    for (const auto& gt : contract::grammarTracks()) {
        auto it = c.grammar.find(gt.instance);
        if (std::string(gt.deck) != deck || it == c.grammar.end()) continue;
        for (size_t k = 0; k < it->second.slides.size() && k <= gt.cues.size(); ++k)
            if (!it->second.slides[k].say.empty()) ids.push_back(grammarSoundId(gt.instance, k + 1));
    }
    return ids;
}

}  // namespace

std::string lineSoundId(int line) {
    char id[16];
    std::snprintf(id, sizeof id, "line%03d", line);
    return id;
}

std::string grammarSoundId(const std::string& track, size_t k) { return "g_" + track + "_" + std::to_string(k); }

namespace {

void genGrammar(const Course& c, const Style& st, ojson& out) {
    const auto& topics = contract::topics();
    // Slide decks.
    for (size_t t = 0; t < topics.size(); ++t) {
        const auto& tp = topics[t];
        const GrammarTrack* g = nullptr;
        if (auto it = c.grammar.find(tp.track); it != c.grammar.end()) g = &it->second;
        const int frames = tp.deckFrames;
        ojson d = clip(frames);
        auto& P = d["placements"];
        std::string topicName = g && !g->topic.empty() ? g->topic : "Grammar topic " + std::to_string(t + 1);
        P.push_back(place(0, 1, 1, text(topicName, 40, 120, 1040, 60, 44, "#0f172a", "bold", "centre")));
        P.push_back(place(0, 1, 1, text("Press Start to hear the explanation. The slides turn with the voice.", 40, 200, 1040, 40, 22, "#475569", "body", "centre")));
        P.push_back(child(1, 1, 1, "startg", "grammar_start", 470, 280));
        for (int f = 2; f <= frames; ++f) {
            const int k = f - 1;
            std::string heading = "Slide " + std::to_string(k);
            std::string body;
            if (g && size_t(k) <= g->slides.size()) {
                heading = g->slides[k - 1].heading;
                for (const auto& line : g->slides[k - 1].text) body += line + "\n";
            }
            const double headerSize = st.num("/deck/headerSize", 18);
            P.push_back(place(0, f, f, text(topicName + " \xC2\xB7 " + std::to_string(k) + "/" + std::to_string(frames - 1), 40, 10, 1000, headerSize + 6, headerSize, "#0369a1", "bold")));
            P.push_back(place(0, f, f, text(heading, 40, 44, 1040, 48, 36, "#0f172a", "bold")));
            P.push_back(place(0, f, f, text(body, 40, 110, 1040, 300, 26, "#1e293b", "body", "left", 1.35)));
        }
        // The caption band: the sentence being said, its word lit; a sentence to repeat marked as
        // the learner's turn while there is room to say it.
        const engine::Rect& band = kCaptionBand;
        if (frames >= 2) {
            P.push_back(place(0, 2, frames, shape("roundrect", band.x, band.y, band.w, band.h, st.str("/caption/fill", "#e2e8f0"), 12)));
            // Three lines of the longest sentence (near 150 letters) fit the band.
            ojson caption = place(1, 2, frames, text("", band.x + 16, band.y + 5, band.w - 32, band.h - 8, st.num("/caption/size", 18),
                                                   st.str("/caption/color", "#0f172a"), "body", "centre", 1.2));
            caption["text"]["readAlong"] = readAlong(st, "caption", deckSounds(c, tp.deck));
            P.push_back(caption);
        }
        if (frames >= 2) P.push_back(child(1, 2, frames, "nextgarmar6", "grammar_next", 980, 420));
        if (frames >= 3) P.push_back(child(1, 3, frames, "Prevgarmar6", "grammar_prev", 40, 420));
        out[tp.deckSymbol] = d;

        // The stage: closed rest on 1, opening from "g1" (2), open on 11, closing from "g2" (12).
        ojson s = clip(20);
        s["labels"] = {{"g1", 2}, {"g2", 12}};
        ojson card = place(0, 2, 20, shape("roundrect", 0, 0, 1120, 490, "#f8fafc", 20));
        card["keys"] = ojson::array({{{"frame", 2}, {"pose", {{"alpha", 0.0}, {"y", 30}}}}, {{"frame", 11}, {"pose", {{"alpha", 1.0}, {"y", 0}}}},
                                     {{"frame", 12}, {"pose", {{"alpha", 1.0}, {"y", 0}}}}, {{"frame", 20}, {"pose", {{"alpha", 0.0}, {"y", 30}}}}});
        s["placements"].push_back(card);
        ojson deck = child(1, 2, 20, tp.deck, tp.deckSymbol, 0, 0);
        deck["keys"] = card["keys"];
        s["placements"].push_back(deck);
        // A closing stage's deck takes no click: its Start would start the topic's narration
        // after the stage's reset frame silenced it, to speak on with the stage closed.
        ojson shut = place(2, grammar::kStageClosingStart, 20, shape("rect", 0, 0, 1120, 490, "#00000000"));
        shut["hit"] = "cover";
        s["placements"].push_back(shut);
        out[tp.stageSymbol] = s;
    }

    // Tabs: tab N drives topic 7 - N; shown left to right in topic order.
    const auto& tabs = grammar::kTabs;
    for (size_t i = 0; i < tabs.size(); ++i) {
        const auto& tb = tabs[i];
        const int N = int(i) + 1, topic = 7 - N;
        const GrammarTrack* g = nullptr;
        if (auto it = c.grammar.find(topics[topic - 1].track); it != c.grammar.end()) g = &it->second;
        std::string name = g && !g->topic.empty() ? g->topic : "Topic " + std::to_string(topic);
        ojson s = clip(tb.closingEnd);
        s["labels"] = {{"g1", 141}, {"g2", 150}, {"g3", 152}};
        auto& P = s["placements"];
        // Intro: the tabs come in one after another, fully there when they can be used.
        ojson card = place(0, 1, tb.closingEnd, shape("roundrect", 0, 0, 176, 60, "#1e293b", 12));
        const int in0 = 2 + (topic - 1) * 16, in1 = in0 + 30;
        card["keys"] = ojson::array({{{"frame", 1}, {"pose", {{"alpha", 0.0}}}}, {{"frame", in0}, {"pose", {{"alpha", 0.0}}}},
                                     {{"frame", in1}, {"pose", {{"alpha", 0.6}}}}, {{"frame", 140}, {"pose", {{"alpha", 1.0}}}}});
        P.push_back(card);
        // One size for every tab's label, which keeps clear of the close mark at the top right.
        ojson label = place(2, 1, tb.closingEnd, text(name, 52, 6, 104, 48, 12, "#f1f5f9", "bold", "left", 1.12));
        label["keys"] = card["keys"];
        P.push_back(label);
        // Open look: a bar that grows while the tab opens and shrinks while it closes.
        ojson bar = place(1, 142, tb.closingEnd, shape("roundrect", 0, 54, 176, 6, "#38bdf8", 3));
        bar["keys"] = ojson::array({{{"frame", 142}, {"pose", {{"sx", 0.05}}}}, {{"frame", 150}, {"pose", {{"sx", 1.0}}}},
                                    {{"frame", 152}, {"pose", {{"sx", 1.0}}}}, {{"frame", tb.closingEnd}, {"pose", {{"sx", 0.05}}}}});
        P.push_back(bar);
        P.push_back(child(3, 146, 151, tb.closeControl, "tab_close", 160, -16));
        P.push_back(child(3, 1, tb.closingEnd, tb.holder, tb.holderSymbol, 6, 10));
        out[tb.symbol] = s;

        // Hover holder: an appearance run that stops on its last frame, holding the hover
        // clip and the push button.
        ojson h = clip(tb.holderWireFrame);
        std::string hoverSym = std::string("tab_glow_") + tb.overLabel;
        h["placements"].push_back(child(1, 1, tb.holderWireFrame, tb.hoverClip, hoverSym, 0, 0));
        ojson btn = child(2, 1, tb.holderWireFrame, tb.holderButton, "tab_badge", 0, 0);
        btn["keys"] = ojson::array({{{"frame", 1}, {"pose", {{"alpha", 0.0}}}}, {{"frame", tb.holderWireFrame}, {"pose", {{"alpha", 1.0}}}}});
        h["placements"].push_back(btn);
        ojson num = place(3, 1, tb.holderWireFrame, text(std::to_string(topic), 0, 8, 40, 26, 20, "#0f172a", "bold", "centre"));
        num["hit"] = false;
        num["keys"] = btn["keys"];
        h["placements"].push_back(num);
        out[tb.holderSymbol] = h;

        if (!out.contains(hoverSym)) {
            // Hover clip: a calm loop; the over run brightens, the out run fades.
            ojson hv = clip(48);
            hv["labels"] = {{tb.overLabel, 2}, {tb.outLabel, 26}};
            ojson glow = place(1, 1, 48, shape("ellipse", -6, -6, 52, 52, "#38bdf8"));
            glow["hit"] = false;
            glow["keys"] = ojson::array({{{"frame", 1}, {"pose", {{"alpha", 0.1}}}}, {{"frame", 14}, {"pose", {{"alpha", 0.45}}}},
                                         {{"frame", 26}, {"pose", {{"alpha", 0.4}}}}, {{"frame", 48}, {"pose", {{"alpha", 0.1}}}}});
            hv["placements"].push_back(glow);
            out[hoverSym] = hv;
        }
    }
    out["tab_badge"] = {{"kind", "button"},
                        {"up", ojson::array({shape("ellipse", 0, 0, 40, 40, "#7dd3fc")})},
                        {"over", ojson::array({shape("ellipse", 0, 0, 40, 40, "#bae6fd")})},
                        {"down", ojson::array({shape("ellipse", 0, 0, 40, 40, "#38bdf8")})}};
    ojson close = clip(1);
    close["placements"].push_back(place(1, 1, 1, shape("ellipse", 0, 0, 30, 30, "#f43f5e")));
    close["placements"].push_back(place(2, 1, 1, text("\xC3\x97", 0, 1, 30, 28, 22, "#ffffff", "bold", "centre")));
    out["tab_close"] = close;
}

}  // namespace

void generateSections(const Course& c, const Style& st, const std::string& fontDir, ojson& symbols, Problems& problems) {
    genTxtcon(c, st, symbols);
    genPersons(c, symbols);
    genTitles(c, symbols);
    genScenes(c, symbols);
    genLessonMenu(c, symbols);
    Measure measure(fontDir);
    genVocabulary(c, st, measure, symbols, problems);
    genQuiz(c, symbols);
    genHelp(c, symbols);
    genGrammar(c, st, symbols);
}

}  // namespace coursec
