#include "course_facts.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

namespace course_facts {

namespace {

// The conversation lines of one lesson file: one "line SPEAKER: TEXT" each.
int linesIn(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the lesson file " + path);
    int lines = 0;
    for (std::string text; std::getline(in, text);) lines += text.rfind("line ", 0) == 0;
    return lines;
}

}  // namespace

const std::vector<Lesson>& lessons() {
    static const std::vector<Lesson> all = [] {
        std::vector<Lesson> out;
        int next = 1;
        for (int k = 1; k <= 10; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "/lessons/lesson%02d.txt", k);
            const int lines = linesIn(std::string(COURSE_CONTENT_DIR) + name);
            out.push_back({k, next, next + lines - 1});
            next += lines;
        }
        return out;
    }();
    return all;
}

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
