#pragma once

#include <CLI/CLI.hpp>

namespace kr9cli
{
// Help laid out as GNU programs lay it out (usage first, then what the
// program does, then its commands and options), so that help2man can make the
// manual page from `kr9 --help`. The program's own help also lists every
// command's options once, with the commands that take each.
class HelpFormatter : public CLI::Formatter
{
public:
    HelpFormatter();

    // "kr9 render IN OUT [OPTIONS]": how a command is typed, for its usage line.
    std::string commandLine (const CLI::App* command, std::string name) const;

    std::string make_help (const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
    std::string make_usage (const CLI::App* app, std::string name) const override;
    std::string make_description (const CLI::App* app) const override;
    std::string make_subcommand (const CLI::App* command) const override;
    std::string make_option_name (const CLI::Option* option, bool isPositional) const override;
    std::string make_option_opts (const CLI::Option* option) const override;
    std::string make_option_desc (const CLI::Option* option) const override;

private:
    std::string commandsOptions (const CLI::App* app) const;
};
} // namespace kr9cli
