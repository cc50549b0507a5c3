/*
 * Spawns a program with its output going to files and polls for its end. The constructor builds
 * the environment, arguments and file actions and starts the child at once; wait() then reads the
 * files back into a Result, and run() joins the two steps. m_pid is the state they share: above 0
 * means a child still to be reaped. wait() sets it to -1 after reaping, so that signal(), a second
 * wait() and the destructor don't touch a pid the system may have given to another process.
 */
#include "app/program/ProgramRun.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ProgramRun {

namespace {

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Numbers the runs of this process so that their logs stay apart: with pid 500 the first writes
// run-500-1.out, the second run-500-2.out.
int counter = 0;

} // namespace

Running::Running(const std::string& program, const std::vector<std::string>& args, const Folders& folders,
    const std::vector<std::string>& extraEnvironment)
{
    const std::string stem = "run-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    m_out = folders.logDirectory / (stem + ".out");
    m_err = folders.logDirectory / (stem + ".err");

    std::vector<std::string> env;
    // The inherited TMPDIR is dropped, since with two entries of that name it would be unclear
    // which one the child reads.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0)
            env.emplace_back(*e);
    env.push_back("TMPDIR=" + folders.temporaryDirectory.string());
    for (const auto& e : extraEnvironment)
        env.push_back(e);
    // These are bare pointers into the strings of env, so env must be complete by now and outlive
    // the spawn.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv { program };
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argvp;
    for (auto& a : argv)
        argvp.push_back(a.data());
    argvp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added: with the folder change last, relative log paths still
    // resolve against the parent's working folder.
    posix_spawn_file_actions_addchdir_np(&actions, folders.workingDirectory.c_str());
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argvp.data(), envp.data()) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

Running::~Running()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

void Running::signal(int signal)
{
    if (m_pid > 0)
        ::kill(m_pid, signal);
}

Result Running::wait(double timeout)
{
    Result r;
    if (m_pid <= 0)
        return r;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid)
            break;
        if (done < 0 || std::chrono::steady_clock::now() > until) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
            r.out = readAll(m_out);
            r.err = readAll(m_err) + "\n(did not end in time)";
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = -1;
    // An exit code of 3 gives 3; an end by SIGKILL (9) gives 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    r.out = readAll(m_out);
    r.err = readAll(m_err);
    return r;
}

Result run(const std::string& program, const std::vector<std::string>& args, const Folders& folders, double timeout,
    const std::vector<std::string>& extraEnvironment)
{
    Running running(program, args, folders, extraEnvironment);
    return running.wait(timeout);
}

} // namespace ProgramRun
