// The real program, started as a player would start it: under a file-size limit, and with
// toolkit options on its command line. Each run waits for the start-up save's warning on standard
// error, which comes once the window's view is built, then stops the program.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/reliability/support.hpp"

namespace tallyrow {
namespace {

namespace fs = std::filesystem;
using reliability::TempDir;
using reliability::write_file;

struct ProgramRun {
    std::string errors;         // standard error up to the marker or the end
    bool ran_on = false;        // still running when the marker came
    std::optional<int> signal;  // the signal that ended it on its own, if one did
};

// Starts the program with `args`, XDG_DATA_HOME set to `data_home` and at most `file_limit`
// bytes per file, reads its standard error until `marker` shows or the program ends, then kills
// it. The deadline only guards against a hang: every run ends at the marker or the program's end.
ProgramRun run_program(const std::vector<std::string>& args, const fs::path& data_home,
                       std::optional<rlim_t> file_limit, const std::string& marker) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> env_text = {"HOME=" + data_home.string(),
                                         "XDG_DATA_HOME=" + data_home.string(),
                                         "XDG_RUNTIME_DIR=" + data_home.parent_path().string(),
                                         "QT_QPA_PLATFORM=offscreen",
                                         "TALLYROW_LOG_STYLE=never",
                                         "TZ=UTC"};
    std::vector<std::string> argv_text = {TALLYROW_PROGRAM};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (std::string& s : argv_text) argv.push_back(s.data());
    for (std::string& s : env_text) envp.push_back(s.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(pipe_fds[1], STDERR_FILENO);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        // An ignored signal stays ignored across exec: start from the default, as a shell does.
        ::signal(SIGXFSZ, SIG_DFL);
        if (file_limit) {
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = *file_limit;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);

    ProgramRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        if (run.errors.find(marker) != std::string::npos) {
            run.ran_on = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fd{pipe_fds[0], POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        const ssize_t n = ::read(pipe_fds[0], chunk, sizeof chunk);
        if (n <= 0) break;  // the program has ended
        run.errors.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    if (run.ran_on) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!run.ran_on && WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

// Under `ulimit -f` a save that crosses the limit fails with a warning, and the game plays on.
TEST(Program, AFileSizeLimitFailsTheSaveInsteadOfEndingTheGame) {
    TempDir tmp;
    const fs::path data_home = tmp.path() / "data";
    fs::create_directories(data_home);
    const ProgramRun run =
        run_program({}, data_home, 64, "couldn't save tallyrow/game: File too large");
    EXPECT_TRUE(run.ran_on) << "ended by signal " << run.signal.value_or(0) << "\n" << run.errors;
    EXPECT_FALSE(run.signal);
    // No document was put in place by a save cut short. Whether a temporary file is left is not
    // asked here: a later save of a small document writes the failed one again, and the kill may
    // land in that write (1 run in 90 under load). That a failed save removes its temporary file
    // is the store's own test (WriteCutShortKeepsThePreviousDocument).
    EXPECT_FALSE(fs::exists(data_home / "tallyrow" / "game"));
}

// Options meant for the toolkit are not taken from the command line: an unknown platform named
// there would end the program at once, and a window title or geometry would change the window.
TEST(Program, ToolkitOptionsOnTheCommandLineAreIgnored) {
    TempDir tmp;
    // A regular file where the data directory's parent should be: the start-up save warns.
    write_file(tmp.path() / "data", "");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-platform", "no-such-platform"},
          std::vector<std::string>{"-qwindowtitle", "Foo", "-platform", "no-such-platform"}}) {
        SCOPED_TRACE(args.front());
        const ProgramRun run = run_program(args, tmp.path() / "data", std::nullopt,
                                           "couldn't save tallyrow/game: Not a directory");
        EXPECT_TRUE(run.ran_on) << "ended by signal " << run.signal.value_or(0) << "\n"
                                << run.errors;
        EXPECT_EQ(run.errors.find("no-such-platform"), std::string::npos) << run.errors;
    }
}

}  // namespace
}  // namespace tallyrow
