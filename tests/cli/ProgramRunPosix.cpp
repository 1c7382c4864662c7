/*
 * Starts the child with posix_spawn and reaps it with waitpid, which blocks when there is nothing
 * to watch for and otherwise polls. The arguments and the merged environment are first copied into
 * strings held here, because the call takes null-ended arrays of mutable char pointers. If the
 * spawn fails, result stays as the caller passed it.
 */
#include "ProgramRun.h"

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kr9clitest
{
void runProgram (const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment, const juce::File& out,
                 const juce::File& err, double timeLimitSeconds, const std::function<bool()>& killWhen, RunResult& result)
{
    auto argv = arguments;
    std::vector<char*> argPointers;
    for (auto& argument : argv)
        argPointers.push_back (argument.data());
    argPointers.push_back (nullptr);

    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text (*entry);
        const auto equals = text.find ('=');
        merged[text.substr (0, equals)] = equals == std::string::npos ? "" : text.substr (equals + 1);
    }
    for (const auto& [name, value] : environment)
        merged[name] = value;

    // Filled completely before any pointer is taken, since a growing vector moves its strings and
    // would leave the pointers dangling.
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : merged)
        envStrings.push_back (name + "=" + value);
    std::vector<char*> envPointers;
    for (auto& entry : envStrings)
        envPointers.push_back (entry.data());
    envPointers.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, out.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, err.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    pid_t child = 0;

    if (posix_spawn (&child, argv[0].c_str(), &actions, nullptr, argPointers.data(), envPointers.data()) == 0)
    {
        int status = 0;

        if (timeLimitSeconds > 0.0 || killWhen)
        {
            // HUGE_VAL is later than any clock reading, so a run with only a predicate never times
            // out.
            const auto deadline = timeLimitSeconds > 0.0 ? juce::Time::getMillisecondCounterHiRes() + timeLimitSeconds * 1000.0 : HUGE_VAL;

            while (waitpid (child, &status, WNOHANG) == 0)
            {
                // The limit is tested first, so at most one flag is set and the predicate is not
                // asked once time is up.
                result.timedOut = juce::Time::getMillisecondCounterHiRes() > deadline;
                result.killed = ! result.timedOut && killWhen && killWhen();

                if (result.timedOut || result.killed)
                {
                    ::kill (child, SIGKILL);
                    // Reaps the killed child and fills status for the exit code below.
                    waitpid (child, &status, 0);
                    break;
                }

                ::usleep (2000);
            }
        }
        else
        {
            waitpid (child, &status, 0);
        }

        // A death by signal becomes 128 plus its number: SIGKILL is 9, which gives 137.
        result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }

    posix_spawn_file_actions_destroy (&actions);
}
} // namespace kr9clitest
