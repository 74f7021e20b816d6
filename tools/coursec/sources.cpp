/*
 * Reads a course folder of plain text files into one Course: lessons, vocabulary, grammar, quiz,
 * scenes and the app's own pages. Most files go through forEachEntry, which cuts them into "key
 * arg: value" entries for a handler that fills the Course. Faults are gathered in the Course's own
 * list with file and line, and reading goes on. Order matters in readCourse: lessons are read and
 * sorted before their lines are numbered, and scenes come after the lessons because they are
 * attached to them.
 */
#include "sources.h"

#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace coursec {

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    // A text of nothing but white space has no first character to keep and comes back empty.
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Empty parts between bars are kept but one after a final bar is not: "a||b" gives three parts,
// "a|b|" two and an empty text none. Callers that check the number of parts depend on this.
std::vector<std::string> splitBar(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    std::istringstream in(s);
    while (std::getline(in, cur, '|')) out.push_back(trim(cur));
    return out;
}

namespace {

std::vector<std::string> readLines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    std::string l;
    while (std::getline(in, l)) {
        // Files with Windows line ends leave a '\r' that getline does not remove.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

// "key rest: value" -> key, rest, value. Returns false when the line has no colon.
bool splitKey(const std::string& line, std::string& key, std::string& arg, std::string& value) {
    // Only the first colon divides, so a value may hold more: "line anna: Look: a bus" gives line,
    // anna and "Look: a bus".
    size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    std::string head = trim(line.substr(0, colon));
    value = trim(line.substr(colon + 1));
    size_t sp = head.find(' ');
    key = sp == std::string::npos ? head : head.substr(0, sp);
    arg = sp == std::string::npos ? "" : trim(head.substr(sp + 1));
    return true;
}

// Takes the first run of digits, so "lesson07.txt" gives 7, and a name without digits gives 0.
int numberIn(const std::string& name) {
    std::smatch m;
    static const std::regex digits("([0-9]+)");
    if (std::regex_search(name, m, digits)) return std::stoi(m[1]);
    return 0;
}

std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    if (!fs::is_directory(dir)) return out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".txt") out.push_back(e.path());
    // A directory is listed in no particular order; sorting makes each run read the files alike.
    // The order is that of text, so "lesson10.txt" comes before "lesson2.txt".
    std::sort(out.begin(), out.end());
    return out;
}

bool validRole(const std::string& r) {
    return !r.empty() && std::all_of(r.begin(), r.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

}  // namespace

// The pointers lead into the lessons' own lists, so they hold only while the course lives and
// those lists are not changed.
std::vector<const Line*> Course::allLines() const {
    std::vector<const Line*> out;
    for (const auto& l : lessons)
        for (const auto& line : l.lines) out.push_back(&line);
    return out;
}

const Speaker* Course::speaker(int lesson, const std::string& role) const {
    for (const auto& l : lessons)
        if (l.number == lesson)
            for (const auto& s : l.speakers)
                if (s.role == role) return &s;
    return nullptr;
}

// Calls `entry(lineNumber, key, arg, value)` for each "key arg: value" line of a source file,
// skipping blank lines and comments. A line without ':' goes to `noColon` when one is given.
template <class Entry>
void forEachEntry(const fs::path& file, Entry entry, const std::function<void(size_t)>& noColon = {}) {
    auto lines = readLines(file);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string t = trim(lines[i]);
        if (t.empty() || t[0] == '#') continue;
        std::string key, arg, value;
        if (!splitKey(t, key, arg, value)) {
            if (noColon) noColon(i + 1);
            continue;
        }
        // Line numbers are passed on counting from 1, as an editor shows them.
        entry(i + 1, key, arg, value);
    }
}

namespace {

// "lesson N: SETTING | GROUND | PROPS..." for every lesson; a lesson without a row, or a row
// that names what art/scene-props.json does not draw, is a problem.
void readScenes(const fs::path& file, Course& c) {
    auto problem = [&](size_t n, const std::string& what) {
        c.problems.push_back({.file = file.string() + ":" + std::to_string(n), .what = what});
    };
    // Lessons whose row passed every check; the loop at the end reports the others.
    std::set<int> described;
    if (!fs::exists(file)) return;  // the compiler asks for the table; a reader of parts does not
    // Must come before the rows are read, as their grounds and props are looked up in it.
    c.sceneProps = readSceneProps((file.parent_path() / "art" / "scene-props.json").string(), c.problems);
    {
        forEachEntry(file, [&](size_t n, const std::string& key, const std::string& arg, const std::string& value) {
            // The key is tested inside the search, so a row with any other key finds no lesson and
            // gets the same problem as a wrong number.
            auto lesson = std::find_if(c.lessons.begin(), c.lessons.end(),
                                       [&](const Lesson& l) { return key == "lesson" && l.number == std::atoi(arg.c_str()); });
            auto parts = splitBar(value);
            if (lesson == c.lessons.end()) return problem(n, "names no lesson of the course");
            // A row that stops at its second bar splits into two parts and is refused here. Each
            // `return problem(...)` leaves only this row's handler, and the next row is still
            // read.
            if (parts.size() != 3) return problem(n, "a scene needs SETTING | GROUND | PROPS");
            ScenePicture& p = lesson->picture;
            if (parts[0] != "indoor" && parts[0] != "outdoor") return problem(n, "setting must be indoor or outdoor");
            p.outdoor = parts[0] == "outdoor";
            if (!c.sceneProps.groundColour(parts[1])) return problem(n, "no ground '" + parts[1] + "' (" + c.sceneProps.groundNames() + ")");
            p.ground = parts[1];
            std::istringstream props(parts[2]);
            for (std::string prop; props >> prop;) {
                if (!c.sceneProps.prop(prop)) return problem(n, "no prop '" + prop + "' to draw");
                p.props.push_back(prop);
            }
            // Reached only when the whole row is good. A faulty row is thus reported twice, once
            // for its fault and once for the lesson left without a picture.
            described.insert(lesson->number);
        });
    }
    for (const auto& l : c.lessons)
        if (!described.count(l.number))
            c.problems.push_back({.file = file.string(), .what = "lesson " + std::to_string(l.number) + " has no scene picture"});
}

}  // namespace

Course readCourse(const std::string& folder) {
    Course c;
    fs::path root(folder);
    auto problem = [&](const fs::path& f, size_t n, const std::string& what) {
        c.problems.push_back({.file = f.string() + ":" + std::to_string(n), .what = what});
    };

    for (const auto& f : filesIn(root / "lessons")) {
        Lesson lesson;
        lesson.number = numberIn(f.filename().string());
        // Runs in step with lesson.lines, one entry for each line stored, so that the later check
        // can name the place in the file.
        std::vector<size_t> sourceLine;  // where each of the lesson's lines stands in its file
        forEachEntry(
            f,
            [&](size_t n, const std::string& key, const std::string& arg, const std::string& value) {
                if (key == "title") lesson.title = value;
                else if (key == "scene") lesson.scene = value;
                else if (key == "speaker") {
                    auto parts = splitBar(value);
                    // Further parts after the fourth are ignored.
                    if (!validRole(arg) || parts.size() < 4) { problem(f, n, "speaker needs ROLE: Name | gender | age | look"); return; }
                    lesson.speakers.push_back({arg, parts[0], parts[1], parts[2], parts[3]});
                } else if (key == "line") {
                    if (!validRole(arg)) { problem(f, n, "role must be a-z0-9"); return; }
                    Line l;
                    l.lesson = lesson.number;
                    l.role = arg;
                    l.text = value;
                    // The lesson number is part of the label, so the same role in two lessons gets
                    // two portraits: anna in lesson 3 is "l3anna". The role nophoto keeps one
                    // label throughout and needs no speaker.
                    l.portrait = arg == "nophoto" ? "nophoto" : "l" + std::to_string(lesson.number) + arg;
                    lesson.lines.push_back(l);
                    sourceLine.push_back(n);
                } else problem(f, n, "unknown key '" + key + "'");
            },
            [&](size_t n) { problem(f, n, "no ':' in line"); });
        // Speakers may be declared below their first line, so this waits for the whole file.
        for (size_t i = 0; i < lesson.lines.size(); ++i) {
            const Line& l = lesson.lines[i];
            if (l.role != "nophoto" &&
                std::none_of(lesson.speakers.begin(), lesson.speakers.end(), [&](const Speaker& s) { return s.role == l.role; }))
                problem(f, sourceLine[i], "line by undeclared speaker '" + l.role + "'");
        }
        c.lessons.push_back(std::move(lesson));
    }
    // The files came in the order of their names as text, which puts lesson 10 before lesson 2.
    std::sort(c.lessons.begin(), c.lessons.end(), [](const Lesson& a, const Lesson& b) { return a.number < b.number; });
    // Numbers run from 1 through the whole course, so they can be given only after the sort, and a
    // line added early moves every later number.
    int n = 0;
    for (auto& l : c.lessons)
        for (auto& line : l.lines) line.number = ++n;

    for (const auto& f : filesIn(root / "vocabulary")) {
        // The number in the file's name holds until a "lesson" entry changes it for the words
        // below.
        int lesson = numberIn(f.filename().string());
        forEachEntry(f, [&](size_t, const std::string& key, const std::string&, const std::string& value) {
            if (key == "lesson") lesson = std::atoi(value.c_str());
            else if (key == "word") {
                auto p = splitBar(value);
                // Makes the four columns certain to exist: "cat | noun" gets two empty ones, and
                // extra columns are dropped.
                p.resize(4);
                c.vocabulary[lesson].push_back({p[0], p[1], p[2], p[3]});
            }
        });
    }

    // A grammar file holds one topic and one or more tracks; each "track:" begins the
    // segments (slides) of that track.
    static const std::vector<std::string> tracks = {"l1", "l2", "l3", "l4p1", "l4p2", "l4p3", "l5", "l6"};
    for (const auto& f : filesIn(root / "grammar")) {
        std::string topic;
        // The track now being filled, or null when there is none. It starts as null in each file,
        // so slides cannot run on into a track of the file before.
        GrammarTrack* g = nullptr;
        forEachEntry(f, [&](size_t n, const std::string& key, const std::string&, const std::string& value) {
            // The topic is copied into a track when the track begins, so it has to stand above the
            // "track:" line.
            if (key == "topic") topic = value;
            else if (key == "track") {
                if (std::find(tracks.begin(), tracks.end(), value) == tracks.end()) {
                    problem(f, n, "track must be one of l1 l2 l3 l4p1 l4p2 l4p3 l5 l6");
                    // Without this, the slides under an unknown track would be added to the track
                    // before it.
                    g = nullptr;
                    return;
                }
                if (c.grammar.count(value)) problem(f, n, "track " + value + " is given twice");
                // A track given twice is reported above, and then the second one replaces the
                // first.
                g = &c.grammar[value];
                *g = GrammarTrack{value, topic, {}};
            } else if (key == "slide") {
                if (!g) { problem(f, n, "slide before a track"); return; }
                g->slides.push_back({value, {}, {}, {}});
            } else if (key == "text" || key == "say" || key == "repeat") {
                if (!g || g->slides.empty()) { problem(f, n, key + " before the first slide"); return; }
                GrammarSlide& slide = g->slides.back();
                if (key == "text") { slide.text.push_back(value); return; }
                // `say` gathers all the spoken text of the slide in one string, while `pieces`
                // keeps the same text divided at the repeats.
                slide.say += (slide.say.empty() ? "" : " ") + value;
                const bool repeat = key == "repeat";
                // Neighbouring says join into one piece, but a repeat always stands alone. Say A,
                // say B, repeat C, say D gives the pieces "A B", C and D.
                if (!repeat && !slide.pieces.empty() && !slide.pieces.back().repeat) slide.pieces.back().text += " " + value;
                else slide.pieces.push_back({value, repeat});
            }
        });
    }

    // Read by a loop of its own and not by forEachEntry, which would trim the value and lose the
    // spaces of the answer.
    if (fs::exists(root / "quiz" / "items.txt")) {
        fs::path f = root / "quiz" / "items.txt";
        auto lines = readLines(f);
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string t = lines[i];
            if (trim(t).empty() || trim(t)[0] == '#') continue;
            size_t colon = t.find(':');
            if (colon == std::string::npos) continue;
            std::string key, arg, ignored;
            splitKey(t, key, arg, ignored);
            // The answer is kept exactly as written after the last '|': only the one space
            // that separates it from the bar is dropped, so a stray space stays visible to the check.
            std::string value = t.substr(colon + 1);
            if (key == "page11") c.page11 = trim(value);
            else if (key == "item") {
                // The last bar divides, so a prompt may contain bars: "a | b | c" has the prompt
                // "a | b" and the answer "c".
                size_t bar = value.rfind('|');
                if (bar == std::string::npos) { problem(f, i + 1, "item needs 'prompt | answer'"); continue; }
                std::string answer = value.substr(bar + 1);
                if (!answer.empty() && answer[0] == ' ') answer.erase(0, 1);
                while (!answer.empty() && (answer.back() == '\r' || answer.back() == '\n')) answer.pop_back();
                // Stored under the item's number, so a later item with the same number replaces
                // the earlier one.
                c.quiz[std::atoi(arg.c_str())] = {std::atoi(arg.c_str()), trim(value.substr(0, bar)), answer};
            }
        }
    }

    // Lines that start with '#' are notes for the course's makers, never shown.
    auto shownLines = [](const fs::path& p) {
        std::vector<std::string> out;
        for (const auto& l : readLines(p))
            if (trim(l).empty() || trim(l)[0] != '#') out.push_back(l);
        return out;
    };
    readScenes(root / "scenes.txt", c);
    if (fs::exists(root / "app" / "name.txt")) {
        // The first line that is not blank becomes the title; later ones are ignored.
        for (const auto& l : shownLines(root / "app" / "name.txt"))
            if (c.title.empty()) c.title = trim(l);
    }
    if (fs::exists(root / "about.txt")) {
        std::string text;
        for (const auto& l : shownLines(root / "about.txt")) text += l + "\n";
        c.about = trim(text);
    }
    if (fs::exists(root / "help.txt")) {
        std::string page;
        for (const auto& l : shownLines(root / "help.txt")) {
            // A line of "---" ends a help page. Pages with nothing on them are dropped, so a
            // divider at the top or two in a row add no empty page.
            if (trim(l) == "---") { if (!trim(page).empty()) c.help.push_back(trim(page)); page.clear(); }
            else page += l + "\n";
        }
        // The last page has no divider after it and is stored here.
        if (!trim(page).empty()) c.help.push_back(trim(page));
    }
    return c;
}

}  // namespace coursec
