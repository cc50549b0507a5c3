// The whole process from its start to the launched app's first frame: `folio --first-frame` as a
// person's shell would start it (a fresh sandbox in the temporary folder, the in-process stand-in
// with demo data, the app launched headless, one frame rendered), timed from the spawn to the
// "first frame" line on its output, and to its exit. The reference is `folio --help` started the
// same way: the same executable, its libraries loaded and its static set-up run, nothing launched,
// so the ratio is what launching and drawing cost on top of starting the program at all.
// The two run in alternating rounds in one loop, so a change of load on the machine hits both.
// Counters (milliseconds, medians over the rounds): first_frame (spawn to the frame; also its
// minimum), exit (spawn to the process's end), help (the reference), ratio (first_frame / help),
// and folio's own report of its time after main(): standin_ready, app_launched, frame_after_main.
// The aim is a first frame within 100 ms of the spawn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Steady = std::chrono::steady_clock;

double ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Launch {
    double firstFrame = 0; // spawn to the "first frame" line
    double exit = 0;       // spawn to the end of the process
    double standInReady = 0, appLaunched = 0, frameAfterMain = 0;
    bool ok = false;
};

// The benchmark's own temporary folder as TMPDIR, so the fresh sandboxes can be checked gone.
const std::string& temporaryEnvironment()
{
    static const std::string value = [] {
        auto dir = std::filesystem::temp_directory_path() / ("folio-launch-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("folio-launch-bench-" + std::to_string(::getpid())), ec);
        });
        return "TMPDIR=" + dir.string();
    }();
    return value;
}

std::vector<char*> environment(std::vector<std::string>& storage)
{
    storage.clear();
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0)
            storage.emplace_back(*e);
    storage.push_back(temporaryEnvironment());
    std::vector<char*> out;
    for (auto& s : storage)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Starts folio with `arg`, its output on a pipe; returns the pid and the pipe's read end.
pid_t spawnFolio(const char* arg, int& readEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> envStorage;
    auto envp = environment(envStorage);
    std::string program = FOLIO_EXECUTABLE, option = arg;
    char* argv[] = { program.data(), option.data(), nullptr };
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    readEnd = fds[0];
    return pid;
}

bool ended(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Launch firstFrame()
{
    Launch l;
    const auto start = Steady::now();
    int out = -1;
    pid_t pid = spawnFolio("--first-frame", out);
    if (pid <= 0)
        return l;
    std::string text;
    char buffer[512];
    bool seen = false;
    for (;;) {
        ssize_t n = ::read(out, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
        if (!seen && text.find("first frame") != std::string::npos && text.find('\n', text.find("first frame")) != std::string::npos) {
            l.firstFrame = ms(Steady::now() - start);
            seen = true;
        }
    }
    ::close(out);
    l.ok = ended(pid) && seen;
    l.exit = ms(Steady::now() - start);
    const auto at = text.find("folio: first frame ");
    if (at != std::string::npos)
        std::sscanf(text.c_str() + at, "folio: first frame %lf ms after main (stand-in ready %lf ms, app launched %lf ms)", &l.frameAfterMain,
            &l.standInReady, &l.appLaunched);
    return l;
}

double help()
{
    const auto start = Steady::now();
    int out = -1;
    pid_t pid = spawnFolio("--help", out);
    if (pid <= 0)
        return -1;
    char buffer[4096];
    while (::read(out, buffer, sizeof buffer) > 0) { }
    ::close(out);
    if (!ended(pid))
        return -1;
    return ms(Steady::now() - start);
}

// The launch alone: spawn to the first frame.
void BM_FirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        Launch l = firstFrame();
        if (!l.ok) {
            state.SkipWithError("folio --first-frame failed");
            return;
        }
        state.SetIterationTime(l.firstFrame / 1000);
    }
}
BENCHMARK(BM_FirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The reference alone: spawn to the end of `folio --help`.
void BM_Help(benchmark::State& state)
{
    for (auto _ : state) {
        double t = help();
        if (t < 0) {
            state.SkipWithError("folio --help failed");
            return;
        }
        state.SetIterationTime(t / 1000);
    }
}
BENCHMARK(BM_Help)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Both in alternating rounds; the ratio is first frame over help. Medians, since a round that meets
// a slow disk sync or a busy core is an outlier of seconds' weight that a mean would carry.
void BM_FirstFrameVersusHelp(benchmark::State& state)
{
    std::vector<double> frame, exit, reference, ready, launched, afterMain;
    for (auto _ : state) {
        Launch l = firstFrame();
        double h = help();
        if (!l.ok || h < 0) {
            state.SkipWithError("folio failed");
            return;
        }
        frame.push_back(l.firstFrame);
        exit.push_back(l.exit);
        reference.push_back(h);
        ready.push_back(l.standInReady);
        launched.push_back(l.appLaunched);
        afterMain.push_back(l.frameAfterMain);
        state.SetIterationTime((l.firstFrame + h) / 1000);
    }
    if (frame.empty())
        return;
    state.counters["first_frame_ms"] = median(frame);
    state.counters["first_frame_min_ms"] = *std::min_element(frame.begin(), frame.end());
    state.counters["exit_ms"] = median(exit);
    state.counters["help_ms"] = median(reference);
    state.counters["ratio"] = median(frame) / median(reference);
    state.counters["standin_ready_ms"] = median(ready);
    state.counters["app_launched_ms"] = median(launched);
    state.counters["frame_after_main_ms"] = median(afterMain);
}
BENCHMARK(BM_FirstFrameVersusHelp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
