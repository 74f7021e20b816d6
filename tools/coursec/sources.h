// The course's plain-text sources, read into memory.
//
// Formats (one record a line, '#' starts a comment line, blank lines are ignored):
//   lessons/lessonNN.txt  title: / scene: / speaker ROLE: Name | female|male | child|young|adult|older | look
//                         line ROLE: text   or   line nophoto: text
//   vocabulary/*.txt      lesson: N (optional, else the file's number) / word: w | pos | meaning | example
//   grammar/topicN.txt    topic: / track: l1|l2|l3|l4p1|l4p2|l4p3|l5|l6 / slide: heading / text: / say: / repeat:
//                         (a track that drives no deck of its own may have no slides: no narration)
//   quiz/items.txt        item N: prompt with ____ | answer   /   page11: text
//   about.txt, help.txt   free text; help.txt pages are separated by lines of "---"
// Problems are collected as "FILE:LINE: what" and never stop the reading of other files.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "problems.h"
#include "scene_props.h"

namespace coursec {

struct Speaker {
    std::string role, name, gender, age, look;
};

struct Line {
    int number = 0;          // 1..296 over the whole course
    int lesson = 0;
    std::string role;        // speaker role, or "nophoto"
    std::string text;
    std::string portrait;    // "l" + lesson + role, or "nophoto"
};

// What a lesson's scene picture shows (content/scenes.txt).
struct ScenePicture {
    bool outdoor = false;
    std::string ground;               // floor, grass, paving
    std::vector<std::string> props;   // back to front
};

struct Lesson {
    int number = 0;
    std::string title, scene;
    ScenePicture picture;
    std::vector<Speaker> speakers;
    std::vector<Line> lines;
};

struct Word {
    std::string word, pos, meaning, example;
};

// A stretch of a slide's narration: consecutive "say:" lines make one, and every "repeat:"
// line is one of its own, a model sentence followed by room for the learner to say it again.
struct NarrationPiece {
    std::string text;
    bool repeat = false;
};

struct GrammarSlide {
    std::string heading;
    std::vector<std::string> text;
    std::string say;                      // the slide's whole narration, as one text
    std::vector<NarrationPiece> pieces;   // the same, in the stretches it is spoken in
};

struct GrammarTrack {
    std::string track;       // l1 .. l6
    std::string topic;
    std::vector<GrammarSlide> slides;
};

struct QuizItem {
    int number = 0;
    std::string prompt, answer;
};

struct Course {
    std::vector<Lesson> lessons;                       // in lesson order
    std::map<int, std::vector<Word>> vocabulary;       // lesson -> words
    std::map<std::string, GrammarTrack> grammar;       // track -> slides
    std::map<int, QuizItem> quiz;                      // item number -> item
    std::string page11;
    std::string title;                                 // the course's name, on screen and window
    std::string about;
    std::vector<std::string> help;                     // pages
    SceneProps sceneProps;                             // what scene pictures can show (art/scene-props.json)
    Problems problems;

    std::vector<const Line*> allLines() const;
    const Speaker* speaker(int lesson, const std::string& role) const;
};

Course readCourse(const std::string& folder);

std::string trim(const std::string& s);
std::vector<std::string> splitBar(const std::string& s);   // split on '|', trimmed

}  // namespace coursec
