/*
 * Reads the ten lesson files on the first use of `lessons()` and keeps the table for the rest of
 * the run. Line numbers run on from one file to the next, so the files have to be read in order.
 * The other lookups work from that table, and a file that cannot be opened makes them throw too.
 */
#include "course_facts.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

namespace course_facts {

namespace {

bool startsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

// What one lesson file holds: a "speaker ROLE: ..." entry for each speaker and a
// "line ROLE: TEXT" for each conversation line, ROLE "nophoto" for a line without a portrait.
Lesson readLesson(int number, int firstLine) {
    char name[32];
    std::snprintf(name, sizeof name, "/lessons/lesson%02d.txt", number);
    const std::string path = std::string(COURSE_CONTENT_DIR) + name;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the lesson file " + path);
    // `lastLine` starts one below `firstLine` and grows with each line entry: a lesson starting at
    // 28 with two lines ends at 29.
    Lesson l{number, firstLine, firstLine - 1, 0, 0};
    for (std::string text; std::getline(in, text);) {
        l.speakers += startsWith(text, "speaker ");
        l.lastLine += startsWith(text, "line ");
        l.nophotoLines += startsWith(text, "line nophoto:");
    }
    return l;
}

}  // namespace

const std::vector<Lesson>& lessons() {
    static const std::vector<Lesson> all = [] {
        std::vector<Lesson> out;
        for (int k = 1; k <= 10; ++k) out.push_back(readLesson(k, out.empty() ? 1 : out.back().lastLine + 1));
        return out;
    }();
    return all;
}

// The checked `at` throws for a number outside 1 to 10; 0 wraps to a huge index.
const Lesson& lesson(int number) { return lessons().at(size_t(number - 1)); }

int lessonOf(int line) {
    for (const Lesson& l : lessons())
        if (line >= l.firstLine && line <= l.lastLine) return l.number;
    throw std::out_of_range("no lesson holds line " + std::to_string(line));
}

const std::set<int>& titleLines() {
    static const std::set<int> lines = [] {
        std::set<int> out;
        for (const Lesson& l : lessons()) out.insert({l.firstLine, l.lastLine});
        out.erase(lessons().back().lastLine);
        return out;
    }();
    return lines;
}

}  // namespace course_facts
