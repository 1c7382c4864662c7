/*
 * Turns the program's arguments into one Options value, or throws UsageError with a message for
 * the user. The add functions build a tree of CLI11 commands whose callbacks write into that
 * Options by reference, and validators check and tidy each text before its callback sees it.
 * parseCommandLine sets up the program, adds the commands, parses, and maps the result; help and
 * version come back as commands with their text ready, not printed here. problem() words the
 * errors CLI11 would put too vaguely.
 */
#include "CommandLine.h"

#include "Errors.h"
#include "HelpFormatter.h"
#include "HelpTexts.h"
#include "Kr9ExactlyEqual.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace kr9cli
{
namespace
{
// A number the predicate accepts. Spaces around it are allowed (and removed
// before the typed conversion); anything else, or no finite number, is refused.
CLI::Validator number (std::function<bool (double)> accepts, const std::string& range)
{
    // CLI11 takes an empty string from a validator as acceptance and anything else as the error
    // message. The text comes by reference, so with transform() the trimmed form is what gets
    // converted afterwards.
    return CLI::Validator (
        [accepts, range] (std::string& text)
        {
            CLI::detail::trim (text);
            char* end = nullptr;
            const double value = std::strtod (text.c_str(), &end);

            // The end pointer catches trailing text such as '12x'. Empty text needs its own test
            // because strtod stops at its terminator and returns 0, and isfinite refuses 'nan',
            // 'inf' and overflows such as '1e999'.
            if (text.empty() || *end != '\0' || ! std::isfinite (value))
                return "needs a number, got '" + text + "'";

            return accepts (value) ? std::string() : "must be " + range + ", got " + text;
        },
        "");
}

bool within (double value, double low, double high) { return value >= low && value <= high; }

// Goes through fromUTF8 because juce::String's plain char constructor expects ASCII, and paths and
// preset names may hold other characters.
juce::String fromUtf8 (const std::string& text) { return juce::String::fromUTF8 (text.c_str(), (int) text.size()); }

CLI::App& addCommand (CLI::App& app, const char* name, const std::string& description)
{
    return *app.add_subcommand (name, description)->group ("Commands");
}

// A name without dashes makes the option positional. The values land in one list without their
// names, so the order of the addPath calls matters: render adds IN before OUT and finds them at 0
// and 1.
void addPath (CLI::App& command, const char* name, const std::string& description, bool required, Options& options)
{
    command.add_option_function<std::string> (
               name, [&options] (const std::string& path) { options.positionals.add (fromUtf8 (path)); }, description)
        ->required (required);
}

void addPlugin (CLI::App& command, Options& options)
{
    command
        .add_option_function<std::string> (
            "--plugin", [&options] (const std::string& path) { options.plugin = fromUtf8 (path); },
            std::string (helptexts::pluginKinds) + " to load: exactly that one, whatever else is installed (default: "
                + helptexts::searchOrder + ").")
        ->type_name ("PATH");
}

void addSettings (CLI::App& command, Options& options)
{
    const auto unit = number ([] (double value) { return within (value, 0.0, 1.0); }, "between 0 and 1");
    // The setting is an optional that is filled only when the option is given, so '--decay 0'
    // differs from no --decay at all, and a preset's value can stand where no knob option was
    // given. The range is checked as double before the value is narrowed to float, so 1.5 ends in
    // 'must be between 0 and 1, got 1.5'.
    const auto addUnit = [&] (const char* name, std::optional<float>& setting, const char* description)
    {
        command.add_option_function<double> (name, [&setting] (const double& value) { setting = (float) value; }, description)
            ->type_name ("X")
            ->transform (unit);
    };

    command
        .add_option_function<std::string> (
            "--preset", [&options] (const std::string& preset) { options.settings.preset = fromUtf8 (preset); },
            "Start from a factory preset (by name, as 'kr9 info' lists them, or key) or a .vstpreset file; the knob "
            "options given beside it win.")
        ->type_name ("NAME|FILE");
    addUnit ("--decay", options.settings.decay, "Decay, 0..1 (plug-in default 0.5).");
    addUnit ("--tone", options.settings.tone, "Tone, 0..1 (plug-in default 0.6).");
    addUnit ("--level", options.settings.level, "Level of the reverb added to the dry signal, 0..1 (plug-in default 0.5).");
    command.add_flag ("--bypass", options.settings.bypass, "Switch the pedal's bypass on: the audio passes untouched.");

    // Read as double so that 512.5 is refused with the message below and 1e3 is accepted as 1000.
    // The predicate lets only whole numbers up to 65536 through, so the cast to int loses nothing.
    command.add_option_function<double> ("--block", [&options] (const double& block) { options.blockSize = (int) block; },
                                         "Samples per processing block, 1..65536 (default 512).")
        ->type_name ("N")
        ->transform (number ([] (double block) { return kr9ExactlyEqual (block, std::floor (block)) && within (block, 1, 65536); },
                         "a whole number from 1 to 65536"));

    // The range text names 'auto' as well, because it is shown to users of --tail: -1 gives "must
    // be 'auto' or seconds from 0 to 3600, got -1".
    const auto seconds = number ([] (double value) { return within (value, 0.0, 3600.0); }, "'auto' or seconds from 0 to 3600");
    command
        .add_option_function<std::string> (
            "--tail",
            [&options] (const std::string& tail)
            { options.tailSeconds = tail == "auto" ? std::nullopt : std::optional<double> (std::strtod (tail.c_str(), nullptr)); },
            "Silence processed after the input to let the reverb ring out: 'auto' (default) uses the tail the plug-in "
            "reports for the chosen decay; a number gives seconds, up to 3600.")
        ->type_name ("auto|SECONDS")
        ->transform (CLI::Validator (
            [seconds] (std::string& tail)
            {
                CLI::detail::trim (tail);
                // The word is let through before the number check would refuse it. It is trimmed
                // by now, so the exact comparison in the callback matches ' auto ' too, and any
                // other text that reaches strtod there is a valid number.
                return tail == "auto" ? std::string() : seconds (tail);
            },
            ""));
}

// Only for commands that make their own signal; render keeps the rate of its input.
void addRate (CLI::App& command, Options& options)
{
    command.add_option_function<double> ("--rate", [&options] (const double& rate) { options.sampleRate = rate; },
                                         "Sample rate in Hz, 8000..768000 (default 48000).")
        ->type_name ("R")
        ->transform (number ([] (double rate) { return within (rate, 8000.0, 768000.0); }, "from 8000 to 768000 Hz"));
}

// The commands, their arguments and options, each writing into `options`.
void addCommands (CLI::App& app, Options& options)
{
    auto& info = addCommand (app, "info",
                             "What a host sees of the plug-in: identity, buses, parameters with their ranges, defaults and "
                             "value texts, latency and tail. Without a bundle, also every installed copy of the plug-in, "
                                 + std::string (helptexts::listedFormats) + ", with its version and path, and which one hosts load.");
    addPath (info, "BUNDLE", std::string (helptexts::pluginKinds) + " to describe, instead of --plugin.", false, options);
    addPlugin (info, options);

    auto& render = addCommand (app, "render",
                               "Process IN (WAV, AIFF, FLAC or Ogg Vorbis; mono or stereo) at its own sample rate and channel "
                               "count, append the reverb tail and write OUT as a 32-bit float WAV. OUT appears only once it "
                               "is complete.");
    addPath (render, "IN", "The audio to process.", true, options);
    addPath (render, "OUT", "The WAV file to write.", true, options);
    addPlugin (render, options);
    addSettings (render, options);

    auto& impulse = addCommand (app, "impulse",
                                "Capture the impulse response (stereo) into OUT.wav; with --plot, also draw its waveform and "
                                "energy decay curve into a PNG.");
    addPath (impulse, "OUT.wav", "The WAV file to write the response to.", true, options);
    addPlugin (impulse, options);
    addSettings (impulse, options);
    addRate (impulse, options);
    impulse.add_option_function<std::string> (
               "--plot", [&options] (const std::string& path) { options.plot = fromUtf8 (path); },
               "Also write the impulse plot (waveform and energy decay) as PNG.")
        ->type_name ("OUT.png");

    auto& demo = addCommand (app, "demo",
                             "Write a short dry stereo clip of plucked-string notes, made by kr9 itself, to feed to render; "
                             "--seconds repeats it to any length.");
    addPath (demo, "OUT.wav", "The WAV file to write the clip to.", true, options);
    addRate (demo, options);
    // The lower bound is exclusive, so within() does not fit: a clip of 0 seconds is refused.
    demo.add_option_function<double> ("--seconds", [&options] (const double& seconds) { options.demoSeconds = seconds; },
                                      "Length of the clip in seconds, up to 3600 (default: one 5 s phrase).")
        ->type_name ("S")
        ->transform (number ([] (double seconds) { return seconds > 0.0 && seconds <= 3600.0; }, "more than 0 and at most 3600"));

    // `kr9 help` is another spelling of `kr9 --help`, kept out of the list.
    app.add_subcommand ("help", "Print the help and exit.")->group ("")->allow_extras();
}

// CLI11's own reason where it names the fault (a value out of range, say);
// ours where it would only say that something is missing or left over.
std::string problem (const CLI::App& app, const HelpFormatter& format, const CLI::ParseError& error)
{
    // Holds the command that was recognised, if any; without one the message speaks for the
    // program itself.
    const auto chosen = app.get_subcommands();
    const CLI::App* command = chosen.empty() ? &app : chosen.front();
    const auto nameOf = [] (const CLI::App* c) { return c->get_parent() == nullptr ? std::string ("kr9") : "kr9 " + c->get_name(); };
    const auto tryHelp = " (try '" + nameOf (command) + " --help')";

    // Only leftover and missing arguments are reworded below; other errors already name the option
    // and the reason.
    if (dynamic_cast<const CLI::ExtrasError*> (&error) == nullptr && dynamic_cast<const CLI::RequiredError*> (&error) == nullptr)
        return error.what();

    // An unknown option is reported first, since it is likely the cause of the leftovers. 'kr9
    // render --bogus=3 a b' gives 'kr9 render has no option --bogus', cut at the equals sign. A
    // lone '-' is not taken for an option.
    for (const auto* scope : { command, &app })
        for (const auto& argument : scope->remaining())
        {
            if (argument == "--")
                break; // after it, everything is an argument

            if (argument.size() > 1 && argument[0] == '-')
                return nameOf (scope) + " has no option " + argument.substr (0, argument.find ('=')) + tryHelp;
        }

    // 'kr9' alone leaves nothing over and gets 'no command given'; 'kr9 rendr a.wav' names the
    // first leftover, 'rendr'.
    if (command == &app)
        return app.remaining().empty() ? "no command given" + tryHelp : "unknown command '" + app.remaining().front() + "'" + tryHelp;

    // The command is known and no option is at fault, so there are too few or too many arguments
    // and the usage line shows which are expected.
    return "usage: " + format.commandLine (command, nameOf (command)) + tryHelp;
}
} // namespace

Options parseCommandLine (const std::vector<std::string>& arguments)
{
    // Declared before the app because the app's callbacks hold references into it.
    Options options;
    const auto format = std::make_shared<HelpFormatter>();

    CLI::App app (helptexts::program, "kr9");
    const std::string exitStatus = "Exit status: 0 done, 1 the work failed (files, plug-in), 2 bad command line.";
    app.formatter (format);
    // Options are --name everywhere, so that /a/path stays a path (CLI11
    // otherwise reads /name as an option on Windows); commands inherit it.
    app.allow_windows_style_options (false);
    app.require_subcommand (1);
    app.option_defaults()->multi_option_policy (CLI::MultiOptionPolicy::TakeLast); // a repeated option: the last one counts
    // Commands take these two from the program as they are added.
    app.footer (exitStatus);
    app.set_help_flag ("-h,--help", "Print this help and exit.");

    // Commands copy the formatter, option defaults, footer and help flag when they are added, so
    // those must be set above this call. What is set below changes the program's own help and
    // leaves the commands' as it was.
    addCommands (app, options);

    app.footer ("Values are in their natural 0..1 range; the plug-in rounds them to steps of 0.001.\n\n" + exitStatus);
    app.set_help_flag ("-h,--help", "Print this help and exit; after a command, that command's help.");
    app.set_version_flag ("--version", "kr9 (KR-9 Reverb) " KR9_VERSION, "Print the version and exit.");

    // CallForHelp and CallForVersion derive from ParseError, so their handlers must stand before
    // its own, or --help would end as a UsageError.
    try
    {
        // CLI11 takes the arguments last first.
        app.parse (std::vector<std::string> (arguments.rbegin(), arguments.rend()));
    }
    catch (const CLI::CallForHelp&)
    {
        options.command = "help";
        // help() passes on to the command that was parsed, so 'kr9 render --help' yields the text
        // of render.
        options.text = fromUtf8 (app.help());
        return options;
    }
    catch (const CLI::CallForVersion& version)
    {
        options.command = "version";
        options.text = fromUtf8 (std::string (version.what()) + "\n");
        return options;
    }
    catch (const CLI::ParseError& error)
    {
        throw UsageError (problem (app, *format, error));
    }

    // front() is valid because require_subcommand(1) makes a parse without a command throw.
    const auto* command = app.get_subcommands().front();
    options.command = command->get_name();

    // Asks the formatter directly, because app.help() would pass on to the 'help' command and
    // describe that instead of the program.
    if (options.command == "help")
        options.text = fromUtf8 (format->make_help (&app, app.get_name(), CLI::AppFormatMode::Normal));

    // Both are optional to CLI11, so the clash is checked by hand. The command is compared first
    // because count() throws for a name the command does not have, and only info has BUNDLE.
    if (options.command == "info" && command->count ("BUNDLE") > 0 && command->count ("--plugin") > 0)
        throw UsageError ("give the bundle either as BUNDLE or with --plugin, not both");

    return options;
}

// getChildFile returns an absolute path as it is and resolves a relative one, '..' included,
// against the working directory; juce::File's own constructor expects an absolute path.
juce::File resolvePath (const juce::String& argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (argument);
}
} // namespace kr9cli
