/*
 * Starts a program with fork and execve and follows it until its end. isRunning is the one place
 * that reaps the child and stores its wait status; waitForExit, stop and the destructor learn of
 * the end through it. A stored status is final and is handed out again on later calls.
 */
#include "ChildProcess.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kr9test
{
// The program must be a path, as execve does not search PATH. started() tells only that fork
// worked: a program that cannot be executed shows up as exit status 127.
ChildProcess::ChildProcess (const std::string& program,
                            const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& environmentChanges,
                            const std::string& logPath,
                            bool takesInput)
{
    // Everything the child needs is built before fork: between fork and exec
    // a threaded parent's child may only make async-signal-safe calls.
    std::vector<std::string> argumentStrings { program };
    argumentStrings.insert (argumentStrings.end(), arguments.begin(), arguments.end());

    std::vector<std::string> environmentStrings;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text (*entry);
        // Inherited entries that are to change are left out, so no name appears twice: with a
        // change for HOME, "HOME=/root" is dropped here and the new value added below. An empty
        // value sets the variable to empty and does not remove it.
        if (environmentChanges.count (text.substr (0, text.find ('='))) == 0)
            environmentStrings.push_back (text);
    }
    for (const auto& [name, value] : environmentChanges)
        environmentStrings.push_back (name + "=" + value);

    // These point into the strings above, which must not change or move before execve. Both lists
    // have to end in a null pointer.
    std::vector<char*> argv, envp;
    for (auto& s : argumentStrings)
        argv.push_back (s.data());
    argv.push_back (nullptr);
    for (auto& s : environmentStrings)
        envp.push_back (s.data());
    envp.push_back (nullptr);

    // O_APPEND keeps what earlier programs wrote to the same log. The copies dup2 makes in the
    // child lose O_CLOEXEC and so outlive execve.
    const int log = ::open (logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    int inputPipe[2] = { -1, -1 };
    // O_CLOEXEC keeps the writing end out of started programs; a copy held there would keep the
    // reader from ever seeing the end of its input.
    if (takesInput && ::pipe2 (inputPipe, O_CLOEXEC) != 0)
        inputPipe[0] = inputPipe[1] = -1;
    const pid_t parent = ::getpid();

    pid = ::fork();
    if (pid == 0)
    {
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that dies after prctl; a changed parent id shows
        // that it died before.
        if (::getppid() != parent)
            ::_exit (127);
        if (log >= 0)
        {
            ::dup2 (log, STDOUT_FILENO);
            ::dup2 (log, STDERR_FILENO);
        }
        if (inputPipe[0] >= 0)
            ::dup2 (inputPipe[0], STDIN_FILENO);
        ::execve (argv[0], argv.data(), envp.data());
        ::_exit (127);
    }

    if (log >= 0)
        ::close (log);
    // With the reading end closed here, a write fails once the program has closed its own.
    if (inputPipe[0] >= 0)
        ::close (inputPipe[0]);
    input = inputPipe[1];
}

ChildProcess::~ChildProcess()
{
    if (input >= 0)
        ::close (input);
    if (started() && isRunning())
        stop (SIGKILL, std::chrono::seconds (5));
}

bool ChildProcess::isRunning()
{
    if (! started() || exitStatus.has_value())
        return false;

    int status = 0;
    // WNOHANG returns 0 at once while the child runs. The kernel gives the status only once, hence
    // the copy.
    if (::waitpid (pid, &status, WNOHANG) == pid)
    {
        exitStatus = status;
        return false;
    }
    return true;
}

void ChildProcess::sendSignal (int signal) const
{
    if (started())
        ::kill (pid, signal);
}

// Nothing is also the answer, at once, for a program that never started.
std::optional<int> ChildProcess::waitForExit (std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (isRunning())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return exitStatus;
}

std::optional<int> ChildProcess::stop (int signal, std::chrono::milliseconds timeout)
{
    if (isRunning())
    {
        // The child has not been reaped at this point, so its pid cannot have passed to another
        // process.
        sendSignal (signal);
        if (! waitForExit (timeout).has_value())
        {
            sendSignal (SIGKILL);
            waitForExit (std::chrono::seconds (5));
            // Nothing tells the caller that the signal was not enough; the status of the kill,
            // once reaped, is still there for waitForExit.
            return std::nullopt;
        }
    }
    return exitStatus;
}

bool ChildProcess::sendLine (const std::string& line)
{
    if (input < 0)
        return false;
    // A program that has stopped reading must fail the write, not end this
    // process with SIGPIPE: the signal is held for this thread and a pending
    // one taken back.
    sigset_t pipeSignal, previous;
    sigemptyset (&pipeSignal);
    sigaddset (&pipeSignal, SIGPIPE);
    pthread_sigmask (SIG_BLOCK, &pipeSignal, &previous);
    const std::string text = line + "\n";
    // A partly written line counts as a failure too.
    const bool written = ::write (input, text.data(), text.size()) == (ssize_t) text.size();
    if (! written)
    {
        const timespec noWait {};
        // Must run before the mask is restored, or the pending SIGPIPE would be delivered then.
        // The zero timeout returns at once if none is pending.
        sigtimedwait (&pipeSignal, nullptr, &noWait);
    }
    pthread_sigmask (SIG_SETMASK, &previous, nullptr);
    return written;
}

// On Linux, status 256 gives "exit status 1" and status 9 gives "killed by signal Killed".
std::string ChildProcess::describeStatus (int status)
{
    if (WIFEXITED (status))
        return "exit status " + std::to_string (WEXITSTATUS (status));
    if (WIFSIGNALED (status))
        return std::string ("killed by signal ") + ::strsignal (WTERMSIG (status))
             + (WCOREDUMP (status) ? " (core dumped)" : "");
    return "wait status " + std::to_string (status);
}
} // namespace kr9test
