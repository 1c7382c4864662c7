#include "HelpFormatter.h"

#include <sstream>

namespace kr9cli
{
namespace
{
constexpr std::size_t lineWidth = 79, nameWidth = 24;

// Breaks the text into lines of at most `width` characters, between words.
std::string wrapped (const std::string& text, std::size_t width)
{
    std::istringstream words (text);
    std::string result, line;

    for (std::string word; words >> word;)
    {
        if (! line.empty() && line.size() + 1 + word.size() > width)
        {
            result += line + "\n";
            line.clear();
        }

        line += (line.empty() ? "" : " ") + word;
    }

    return result + line;
}

// The commands a user can name: the hidden `help` spelling has no group.
std::vector<const CLI::App*> listedCommands (const CLI::App* app)
{
    return app->get_subcommands ([] (const CLI::App* command) { return ! command->get_group().empty(); });
}
} // namespace

HelpFormatter::HelpFormatter()
{
    column_width (nameWidth);
    label ("Positionals", "Arguments");
}

std::string HelpFormatter::make_help (const CLI::App* app, std::string name, CLI::AppFormatMode mode) const
{
    auto help = make_usage (app, name) + make_description (app) + make_positionals (app);

    if (app->get_parent() == nullptr)
        help += make_subcommands (app, mode) + make_groups (app, mode) + commandsOptions (app);
    else
        help += make_groups (app, mode);

    return help + "\n" + make_footer (app);
}

std::string HelpFormatter::commandLine (const CLI::App* command, std::string name) const
{
    for (const auto* positional : command->get_options ([] (const CLI::Option* option) { return option->get_positional(); }))
        name += " " + make_option_usage (positional);

    return name + " [OPTIONS]";
}

// One line per command for the program ("Usage: ..." then "  or:  ..."), its
// own line for a command.
std::string HelpFormatter::make_usage (const CLI::App* app, std::string name) const
{
    if (app->get_parent() != nullptr)
        return "Usage: " + commandLine (app, name) + "\n";

    std::string usage;

    for (const auto* command : listedCommands (app))
        usage += (usage.empty() ? "Usage: " : "  or:  ") + commandLine (command, name + " " + command->get_name()) + "\n";

    return usage;
}

std::string HelpFormatter::make_description (const CLI::App* app) const
{
    return wrapped (app->get_description(), lineWidth) + "\n";
}

std::string HelpFormatter::make_subcommand (const CLI::App* command) const
{
    std::ostringstream out;
    CLI::detail::format_help (out, command->get_name(), wrapped (command->get_description(), lineWidth - nameWidth), nameWidth);
    return out.str();
}

std::string HelpFormatter::make_option_name (const CLI::Option* option, bool isPositional) const
{
    return CLI::detail::find_and_replace (Formatter::make_option_name (option, isPositional), ",", ", ");
}

// Positionals are named in the usage line; their type adds nothing.
std::string HelpFormatter::make_option_opts (const CLI::Option* option) const
{
    return option->get_positional() ? std::string() : Formatter::make_option_opts (option);
}

std::string HelpFormatter::make_option_desc (const CLI::Option* option) const
{
    return wrapped (option->get_description(), lineWidth - nameWidth);
}

// Every command's options, each once, after the program's own, so that the
// program's help (and the manual page made from it) shows all of them.
std::string HelpFormatter::commandsOptions (const CLI::App* app) const
{
    std::vector<std::pair<const CLI::Option*, std::string>> options; // with the commands that take it

    for (const auto* command : listedCommands (app))
        for (const auto* option : command->get_options ([command] (const CLI::Option* o) { return o->nonpositional() && o != command->get_help_ptr(); }))
        {
            auto known = std::find_if (options.begin(), options.end(), [option] (const auto& entry) { return entry.first->get_name() == option->get_name(); });

            if (known == options.end())
                options.emplace_back (option, command->get_name());
            else
                known->second += ", " + command->get_name();
        }

    std::ostringstream out;

    for (const auto& [option, commands] : options)
        CLI::detail::format_help (out, make_option_name (option, false) + make_option_opts (option),
                                  wrapped (option->get_description() + " [" + commands + "]", lineWidth - nameWidth), nameWidth);

    return out.str();
}
} // namespace kr9cli
