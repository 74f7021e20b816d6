// What the three programs share on their command lines: CLI11 for parsing, and the exit
// statuses they answer with.
//
//   0  done (also after --help and --version, which print on standard output)
//   1  a failure while running: a script with errors, a device that cannot be used, a
//      compile or check that found problems
//   2  a command line that cannot be followed
//   3  no display to open a window on
//   4  the course cannot be loaded (the bundle is missing or broken)
#pragma once

#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>

namespace platform {

inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNoDisplay = 3;
inline constexpr int kExitCourseUnloadable = 4;

inline constexpr const char* kCourseVersion = COURSE_VERSION;

// Parses the command line. Nothing to return means go on; otherwise the status to exit with:
// 0 after --help or --version, `usageStatus` after a problem, said on standard error.
inline std::optional<int> parseCommandLine(CLI::App& cli, int argc, char** argv, int usageStatus = kExitUsage) {
    try {
        cli.parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return cli.exit(e);  // help and version, on standard output
        std::cerr << cli.get_name() << ": " << e.what() << " (" << cli.get_name() << " --help says what it takes)\n";
        return usageStatus;
    }
}

}  // namespace platform
