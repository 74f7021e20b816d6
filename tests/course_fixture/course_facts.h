// What the course's content says about its lessons, read from its lesson files: the tests of
// the logic, of the fixture that stands in for the course and of the compiled course hold
// what they see to these facts instead of each writing them out again.
#pragma once

#include <set>
#include <vector>

namespace course_facts {

struct Lesson {
    int number, firstLine, lastLine;
    int speakers;       // speakers declared, each with a portrait
    int nophotoLines;   // lines shown without a portrait
};
// Lessons 1 to 10 in order, their lines numbered on across lessons as the course numbers them.
const std::vector<Lesson>& lessons();
const Lesson& lesson(int number);
// The lesson a conversation line belongs to.
int lessonOf(int line);
// The lines that show their lesson's title: the first and last line of every lesson but the
// last line of the course, which runs on into the wrap to lesson 1.
const std::set<int>& titleLines();

}  // namespace course_facts
