#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kr9test
{
// A program the tests start and must see end: started with its own
// environment and a log file, killed (and reaped) by the destructor if it is
// still running, and killed by the kernel if the test program dies first.
class ChildProcess
{
public:
    // With `takesInput`, the program's standard input is a pipe that
    // sendLine writes to; otherwise it is the test's.
    ChildProcess (const std::string& program,
                  const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& environmentChanges,
                  const std::string& logPath,
                  bool takesInput = false);
    ~ChildProcess();

    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;

    bool started() const { return pid > 0; }
    bool isRunning();
    void sendSignal (int signal) const;

    // The wait status (as waitpid gives it) once the program has ended, or
    // nothing if it is still running when the time is up.
    std::optional<int> waitForExit (std::chrono::milliseconds timeout);

    // Signals, waits, and kills if it has not ended in time; the wait status.
    std::optional<int> stop (int signal, std::chrono::milliseconds timeout);

    // One line to the program's standard input; false when it has no such
    // pipe or no longer reads it.
    bool sendLine (const std::string& line);

    static std::string describeStatus (int waitStatus);

private:
    pid_t pid = -1;
    int input = -1;
    std::optional<int> exitStatus;
};
} // namespace kr9test
