// The compiled course driven through course-sim's own script commands, in the test's process:
// what a script prints comes back as JSON, and a line the script answers with an error fails
// the test.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "course_driver.h"
#include "platform/headless/sim.h"

namespace course_test {

class Sim {
public:
    Sim() : sim_(course_test::courseLibrary(), course_test::Course::registry(), out_) {
        if (pacedByDevice()) sim_.host().paceByDevice();
    }

    // Runs script lines; fails the test on any error the script reports. Returns what it printed.
    std::vector<nlohmann::json> run(const std::string& script) {
        out_.str("");
        std::istringstream in(script);
        EXPECT_EQ(sim_.runScript(in), 0) << script << "\n" << out_.str();
        std::vector<nlohmann::json> printed;
        std::istringstream lines(out_.str());
        for (std::string line; std::getline(lines, line);) printed.push_back(nlohmann::json::parse(line));
        return printed;
    }
    nlohmann::json one(const std::string& script) {
        auto printed = run(script);
        return printed.empty() ? nlohmann::json() : printed.back();
    }
    // Where the clips a shortcut can move stand, as one comparable record.
    nlohmann::json outcome() {
        nlohmann::json o;
        for (const char* path : {"txtcon", "mysound", "mysound2", "timerr/delaytime", "aboutt", "quizehome", "Recordd",
                                 "voc", "grammar/grammer", "grammar/grammer/movieClip_6", "quizehome/levelqiz/ansewer"}) {
            nlohmann::json s = one("state " + std::string(path));
            o[path] = {s["frame"], s["playing"]};
        }
        return o;
    }
    engine::Engine& engine() { return sim_.host().engine(); }
    platform::headless::Host& host() { return sim_.host(); }

private:
    std::ostringstream out_;
    sim::Simulator sim_;
};

}  // namespace course_test
