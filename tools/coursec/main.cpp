// coursec: compiles the course sources into a bundle, or checks a compiled bundle.
//
//   coursec --sources content --out build/course [--cache build/narration-cache]
//   coursec --check [BUNDLE]      (default: the bundle this build compiles)
//
// Every failure, whatever its cause, is a line "coursec: PROBLEM" on standard error and exit
// status 1; --help and --version print on standard output and exit 0.
#include <exception>
#include <iostream>

#include "platform/command_line.h"

#include "check.h"
#include "check_layouts.h"
#include "compile.h"

#ifndef COURSEC_DEFAULT_FONTS
#define COURSEC_DEFAULT_FONTS "fonts"
#endif
#ifndef COURSEC_DEFAULT_DICTIONARY
#define COURSEC_DEFAULT_DICTIONARY "/usr/share/hunspell/en_US"
#endif
#ifndef COURSEC_DEFAULT_BUNDLE
#define COURSEC_DEFAULT_BUNDLE "build/course"
#endif

namespace {

int compileAndSay(const coursec::CompileOptions& o) {
    const coursec::Compiled compiled = coursec::compileCourse(o);
    for (const auto& p : compiled.problems) std::cerr << "coursec: " << p.message() << "\n";
    if (compiled.problems.empty()) return 0;
    if (!compiled.unfinished.empty())
        std::cerr << "coursec: " << compiled.problems.size() << " problem(s); the bundle is left in " << compiled.unfinished
                  << "\n";
    return platform::kExitFailed;
}

// The breaches go to standard error one a line ("CLIP frame N: RULE: detail", after the
// manifest's name for a layout beside manifest.json), then the count.
int checkAndSay(const std::string& folder) {
    size_t broken = 0;
    for (const std::string& manifest : coursec::bundleManifests(folder)) {
        const std::string prefix = manifest == "manifest.json" ? "" : manifest + ": ";
        auto checked = coursec::checkBundle(folder, manifest);
        if (!checked) {
            std::cerr << "coursec --check: " << prefix << checked.problem().message() << "\n";
            return platform::kExitFailed;
        }
        for (const auto& f : checked.value()) std::cerr << prefix << f.str() << "\n";
        broken += checked.value().size();
    }
    if (broken) {
        std::cerr << "coursec --check: " << broken << " rule(s) broken in " << folder << "\n";
        return platform::kExitFailed;
    }
    std::cout << "coursec --check: " << folder << ": all " << coursec::checkRules().size() << " rule groups hold\n";
    return 0;
}

int run(int argc, char** argv) {
    CLI::App app{"Compiles the course sources into a bundle, or checks a compiled bundle.", "coursec"};
    app.set_version_flag("--version", platform::kCourseVersion);
    coursec::CompileOptions o;
    o.fontDir = COURSEC_DEFAULT_FONTS;
    o.dictionary = COURSEC_DEFAULT_DICTIONARY;
    std::string checkBundle;
    bool check = false, quiet = false;
    app.add_option("--sources", o.sources, "the course sources (content folder)");
    app.add_option("--out", o.out, "the bundle folder to write");
    app.add_option("--cache", o.cache, "the narration cache folder (default: OUT/../narration-cache)");
    app.add_option("--fonts", o.fontDir, "folder holding DejaVuSans.ttf and DejaVuSans-Bold.ttf");
    app.add_option("--dictionary", o.dictionary, "the US English hunspell dictionary, without .aff/.dic");
    auto* c = app.add_flag("--check", check, "check a compiled bundle instead of compiling");
    app.add_option("bundle", checkBundle, "the bundle to check")->needs(c);
    app.add_flag("-q,--quiet", quiet, "print only problems");
    if (auto status = platform::parseCommandLine(app, argc, argv, platform::kExitFailed)) return *status;

    if (check) return checkAndSay(checkBundle.empty() ? COURSEC_DEFAULT_BUNDLE : checkBundle);
    if (o.sources.empty() || o.out.empty()) {
        std::cerr << "coursec: --sources and --out are needed (or --check)\n";
        return platform::kExitFailed;
    }
    if (o.cache.empty()) o.cache = o.out + "/../narration-cache";
    o.quiet = quiet;
    if (!quiet) o.say = [](const std::string& s) { std::cout << "coursec: " << s << "\n"; };
    return compileAndSay(o);
}

}  // namespace

int main(int argc, char** argv) {
    // What no step foresaw (a folder that cannot be written, a full disk) is still one problem line.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "coursec: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "coursec: stopped by an unknown fault\n";
    }
    return platform::kExitFailed;
}
