/*
 * Runs one command and turns its outcome into the exit status. main collects the arguments and
 * sets up the console output and the framework, then run parses the arguments and calls the
 * command. Failures travel as exceptions, which main prints as one line on standard error. Parsing
 * happens inside the try block, so a bad command line is reported the same way.
 */
#include "Commands.h"
#include "Console.h"
#include "Errors.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <string>
#include <vector>

namespace
{
int run (const std::vector<std::string>& arguments)
{
    using namespace kr9cli;
    const auto options = parseCommandLine (arguments);

    if (options.command == "help" || options.command == "version")
    {
        std::cout << options.text << std::flush;
        return exitOk;
    }

    if (options.command == "info")
        return runInfo (options);
    if (options.command == "render")
        return runRender (options);
    if (options.command == "impulse")
        return runImpulse (options);

    // Any command not matched above ends up here, so a new one needs its own test before this
    // line.
    return runDemo (options);
}

int report (const char* what, int status)
{
    // The reasons are UTF-8 (paths among them); a plain char text would be read as Latin-1.
    const auto line = juce::String::fromUTF8 (what);
    std::cerr << "kr9: " << line.replaceCharacters ("\r\n", "  ").trim() << std::endl;
    return status;
}
} // namespace

int main (int argc, char* argv[])
{
    const auto arguments = kr9cli::console::arguments (argc, argv);
    const kr9cli::console::Utf8Output utf8Output;

    // Hosting needs the framework's message thread: this one.
    juce::ScopedJuceInitialiser_GUI framework;

    try
    {
        return run (arguments);
    }
    catch (const kr9cli::UsageError& error)
    {
        return report (error.what(), kr9cli::exitUsage);
    }
    catch (const kr9cli::Failure& error)
    {
        return report (error.what(), kr9cli::exitFailure);
    }
    catch (const std::exception& error)
    {
        return report (error.what(), kr9cli::exitFailure);
    }
}
