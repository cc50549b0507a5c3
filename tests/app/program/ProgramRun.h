#pragma once
// Running a program of the build as a person would: its own working folder and TMPDIR, its output
// in files, its exit status (128 + the signal when a signal ended it).
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace ProgramRun {

struct Folders {
    std::filesystem::path workingDirectory;
    std::filesystem::path temporaryDirectory; // given as TMPDIR
    std::filesystem::path logDirectory;       // where stdout and stderr are kept
};

struct Result {
    int status = -1; // -1: it could not be started or did not end in time (then it is killed)
    std::string out;
    std::string err;
};

// A started program; killed if still running when dropped.
class Running {
public:
    Running(const std::string& program, const std::vector<std::string>& args, const Folders& folders,
        const std::vector<std::string>& extraEnvironment = {});
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    bool started() const { return m_pid > 0; }
    void signal(int signal);
    // Waits up to `timeout` seconds for the end.
    Result wait(double timeout);

private:
    pid_t m_pid = -1;
    std::filesystem::path m_out, m_err;
};

// Starts the program and waits up to `timeout` seconds for its end.
Result run(const std::string& program, const std::vector<std::string>& args, const Folders& folders, double timeout = 120,
    const std::vector<std::string>& extraEnvironment = {});

} // namespace ProgramRun
