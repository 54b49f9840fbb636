#include "cli/support/RunProgram.h"
#include "support/TempVolume.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace sweepora::test {

namespace {

// A file that cannot be opened gives an empty string.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// SWEEPORA_BIN followed by the arguments, as the strings behind an argv array.
std::vector<std::string> commandLine(const std::vector<std::string>& args)
{
    std::vector<std::string> strings = {SWEEPORA_BIN};
    strings.insert(strings.end(), args.begin(), args.end());
    return strings;
}

// The pointers lead into the given strings, so that vector must stay alive and unchanged until the
// spawn. The closing null marks the end, as argv and envp require.
std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// One entry a name, the later winning (getenv would take the first of two): the inherited
// environment, a settings folder and an empty process table of the run's own in `dir` (the
// program reads the desktop settings, never the developer's here, and no browser that runs on
// the machine stops it), then what the test gives.
std::vector<std::string> runEnvironment(const std::string& dir, const std::vector<std::string>& extraEnv)
{
    std::vector<std::string> envStrings;
    auto put = [&envStrings](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        const auto same = std::find_if(envStrings.begin(), envStrings.end(),
                                       [&name](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
        if (same != envStrings.end())
            *same = entry;
        else
            envStrings.push_back(entry);
    };
    for (char** e = environ; *e; ++e)
        put(*e);
    put("XDG_CONFIG_HOME=" + dir + "/config");
    mkdir((dir + "/proc").c_str(), 0700);
    put("SWEEPORA_PROCESS_TABLE=" + dir + "/proc");
    for (const auto& entry : extraEnv)
        put(entry);
    return envStrings;
}

} // namespace

StartedSweepora::StartedSweepora(const std::vector<std::string>& args, const std::string& stdinText,
                                 const std::vector<std::string>& extraEnv, const std::vector<std::string>& launcher)
{
    char dir[] = "/tmp/sweepora-run-XXXXXX";
    if (!mkdtemp(dir))
        return;
    // A run as another user (through the launcher) looks into it too: it must find that the
    // settings folder is not there, which a folder it cannot search would hide.
    chmod(dir, 0711);
    dir_ = dir;
    const std::string in = dir_ + "/in", out = dir_ + "/out", err = dir_ + "/err";
    std::ofstream(in, std::ios::binary) << stdinText;

    auto argvStrings = launcher;
    const auto command = commandLine(args);
    argvStrings.insert(argvStrings.end(), command.begin(), command.end());
    auto argv = pointersTo(argvStrings);
    auto envStrings = runEnvironment(dir_, extraEnv);
    auto envp = pointersTo(envStrings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
}

// Reaps the child and removes the folder even when a test returns early; after an earlier wait()
// there is nothing left to do.
StartedSweepora::~StartedSweepora()
{
    (void)wait();
}

ProgramResult StartedSweepora::wait()
{
    if (pid_ > 0) {
        int status = 0;
        waitpid(pid_, &status, 0);
        result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = 0;
    }
    if (!dir_.empty()) {
        result_.out = slurp(dir_ + "/out");
        result_.err = slurp(dir_ + "/err");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }
    return result_;
}

ProgramResult runSweepora(const std::vector<std::string>& args, const std::string& stdinText,
                          const std::vector<std::string>& extraEnv)
{
    return StartedSweepora(args, stdinText, extraEnv).wait();
}

namespace {

// The program run with one standard stream on a new pseudo-terminal: its input (`typed` is
// written to it; standard output is dropped, standard error kept in a file) or its error
// output (read while it runs; standard input is empty, standard output kept in a file).
ProgramResult runWithTerminal(const std::vector<std::string>& args, int terminalStream, const std::string& typed)
{
    ProgramResult result;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        result.err = "no pseudo-terminal";
        return result;
    }
    const std::string slave = ptsname(master);
    char dir[] = "/tmp/sweepora-run-XXXXXX";
    if (!mkdtemp(dir)) {
        close(master);
        return result;
    }
    const bool onInput = terminalStream == 0;
    const std::string kept = std::string(dir) + (onInput ? "/err" : "/out");
    auto argvStrings = commandLine(args);
    auto argv = pointersTo(argvStrings);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, onInput ? slave.c_str() : "/dev/null",
                                     onInput ? O_RDWR | O_NOCTTY : O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, onInput ? "/dev/null" : kept.c_str(),
                                     onInput ? O_WRONLY : O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, onInput ? kept.c_str() : slave.c_str(),
                                     onInput ? O_WRONLY | O_CREAT | O_TRUNC : O_RDWR | O_NOCTTY, 0600);
    posix_spawn_file_actions_addclose(&actions, master);
    auto envStrings = runEnvironment(dir, {});
    auto envp = pointersTo(envStrings);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        if (onInput) {
            (void)!write(master, typed.data(), typed.size());
        } else {
            // Read while it runs, so that a full terminal buffer never holds it up; the end of
            // the output reads as EIO once the program and its terminal are gone.
            char buffer[4096];
            for (;;) {
                const ssize_t n = read(master, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                result.err.append(buffer, static_cast<std::size_t>(n));
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(master);
    (onInput ? result.err : result.out) = slurp(kept);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return result;
}

} // namespace

ProgramResult runSweeporaOnTerminal(const std::vector<std::string>& args, const std::string& typed)
{
    return runWithTerminal(args, 0, typed);
}

ProgramResult runSweeporaWithErrorsOnTerminal(const std::vector<std::string>& args)
{
    return runWithTerminal(args, 2, {});
}

ProgramResult writeDemoVolume(const TempVolume& volume)
{
    // Only empty folders go: the home folder, then Users.
    std::error_code ec;
    // Climbs from the home towards the root and stops there at the latest. remove returns false
    // for a folder that still holds something, which ends the loop sooner.
    for (std::filesystem::path p = volume.home(); p != volume.root() && std::filesystem::remove(p, ec);)
        p = p.parent_path();
    return runSweepora({"demo-volume", volume.root(), "--user", volume.volume().user()});
}

} // namespace sweepora::test
