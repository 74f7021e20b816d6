/*
 * Starts one program at a time, waits for it to end and turns its exit into a Status, and looks
 * programs up on the PATH. The caller is blocked until the child is done. The child's error output
 * is discarded, so a failure is known only by the program's name and its status.
 */
#include "proc.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace coursec {

engine::Status run(const std::vector<std::string>& argv, const std::string& stdinFile, const std::string& stdoutFile) {
    auto fault = [](std::string what) { return engine::Problem{.what = std::move(what)}; };
    if (argv.empty()) return fault("empty command");
    // posix_spawnp wants a null-terminated array of char*. The pointers borrow the strings of
    // `argv`, which outlive the call.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, stdinFile.empty() ? "/dev/null" : stdinFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, stdoutFile.empty() ? "/dev/null" : stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The error comes back as the return value, not through errno.
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return fault("cannot start " + argv[0]);
    int status = 0;
    // A signal can interrupt the wait, which is then simply taken up again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return fault("lost " + argv[0]);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return engine::Done{};
    // A program ended by a signal has no exit status and is reported as -1.
    return fault(argv[0] + " failed (status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
}

bool programExists(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string p = path;
    size_t start = 0;
    // With <= an empty last entry is tried too; an empty entry means the current folder.
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::filesystem::path candidate = std::filesystem::path(p.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace coursec
