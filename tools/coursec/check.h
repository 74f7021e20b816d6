// `coursec --check`: proves on a loaded course every layout rule the logic relies on.
//
// The rules form a table; each names what it proves and reports every breach as
// "CLIP frame N: RULE: detail". The check never stops at the first breach.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "conversation/delay_countdown.h"
#include "conversation/line_table.h"
#include "engine/content_needs.h"
#include "engine/result.h"
#include "engine/symbol.h"
#include "shell/lesson_menu.h"

namespace coursec {

struct Finding {
    std::string clip;
    int frame = 0;          // 0: the clip as a whole
    std::string rule;
    std::string detail;
    std::string str() const;
};

struct CheckRule {
    const char* name;
    void (*run)(const engine::Library&, std::vector<Finding>&);
};

const std::vector<CheckRule>& checkRules();
// Where the library falls short of what one logic class states it needs.
std::vector<Finding> checkNeeds(const engine::Library& lib, const engine::ContentNeeds& needs);
// Where the delay countdown's labels do not start the given runs.
std::vector<Finding> checkDelayRuns(const engine::Library& lib, const std::vector<conversation::delaytime_8::Run>& runs);
// Where the content does not hold what the given lesson choices go to.
std::vector<Finding> checkLessonChoices(const engine::Library& lib, const std::vector<shell::Symbol187_43::LessonChoice>& choices);
// Where the narration tracks do not hold a stretch for each line of the given track spans.
std::vector<Finding> checkLineStretches(const engine::Library& lib, std::span<const conversation::TrackSpan> spans);
// Where the conversation's portraits do not follow the given lessons.
std::vector<Finding> checkLessonTable(const engine::Library& lib, std::span<const conversation::Lesson> lessons);
std::vector<Finding> checkLibrary(const engine::Library& lib);

// Loads the bundle and checks it: every breach found, or what kept the bundle from loading.
engine::Result<std::vector<Finding>> checkBundle(const std::string& folder);

// The quiz answers' rules alone, for a list of twenty answers (items 1..10, 12..21 in order).
std::vector<std::string> quizAnswerProblems(const std::vector<std::string>& answers);

}  // namespace coursec
