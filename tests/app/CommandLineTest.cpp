// pelox's command line and its choice of language, as pure functions: which arguments are its
// own, which are left to Qt, and which are refused; and which language the UI languages and
// PELOX.INI's [General] Language give.
#include "CommandLine.h"
#include "SettingsRegistry.h"
#include "Translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the argument parser, the language choice and the help text by calling them directly,
// without starting an application. Command-line rows pass through parse(), which turns a list of
// strings into the argc and argv that a C program receives. The first two tests walk a table of
// inputs and expected results and print the input with a failure, so the failing row can be found.
CommandLine parse(std::vector<std::string> arguments)
{
    // The program name goes in before any pointer is taken: inserting moves the strings, which
    // would leave earlier pointers dangling.
    arguments.insert(arguments.begin(), "pelox");
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    // The closing null pointer is not counted in argc: for "--help" argc is 2 while argv has three
    // entries.
    argv.push_back(nullptr);
    return parseCommandLine(int(arguments.size()), argv.data());
}

TEST(CommandLine, OwnOptionsQtsOptionsAndRefusals)
{
    using A = CommandLine::Action;
    // Qt's options pass with one dash or two, and the value after them is skipped, so "offscreen"
    // is no unexpected argument. Pelox's own long options need two dashes. A refusal outranks
    // help: "--help --bogus" expects Refuse, not Help.
    const struct
    {
        std::vector<std::string> arguments;
        A action;
        bool waitForPlayer;
        const char *error;
        // Has a default so that only the row that expects a hidden start has to spell it out.
        bool hidden = false;
    } rows[] = {
        { {}, A::Run, false, "" },
        { { "--wait-for-player" }, A::Run, true, "" },
        { { "--wait-for-player", "--hidden" }, A::Run, true, "", true },
        { { "-hidden" }, A::Refuse, false, "unknown option -hidden" },
        { { "--help" }, A::Help, false, "" },
        { { "-h" }, A::Help, false, "" },
        { { "--version" }, A::Version, false, "" },
        { { "-platform", "offscreen", "--wait-for-player" }, A::Run, true, "" },
        { { "--platform", "offscreen", "-style", "Fusion", "-reverse" }, A::Run, false, "" },
        { { "--bogus" }, A::Refuse, false, "unknown option --bogus" },
        { { "-wait-for-player" }, A::Refuse, false, "unknown option -wait-for-player" },
        { { "COM2" }, A::Refuse, false, "unexpected argument COM2" },
        { { "/?" }, A::Refuse, false, "unexpected argument /?" }, // usage on Windows (pelox-e2e.sh)
        { { "--wait-for-player", "-style" }, A::Refuse, false, "-style needs a value" },
        { { "--help", "--bogus" }, A::Refuse, false, "unknown option --bogus" },
    };
    for (const auto &row : rows) {
        std::string name;
        for (const std::string &a : row.arguments)
            name += a + " ";
        const CommandLine line = parse(row.arguments);
        EXPECT_EQ(line.action, row.action) << name;
        EXPECT_EQ(line.waitForPlayer, row.waitForPlayer) << name;
        EXPECT_EQ(line.error, row.error) << name;
        EXPECT_EQ(line.hidden, row.hidden) << name;
    }
}

TEST(Translation, LanguageFromTheSettingElseTheFirstKnownUiLanguage)
{
    // A known setting wins over the UI languages, whatever its case or surrounding blanks: " EN "
    // gives "en". Otherwise the list is searched in order: "de-DE", "de", "en-US" skips both
    // German entries and gives "en". With no known language at all, as for "C" or an empty list,
    // the result is "fr". An unknown setting such as "klingon" counts as none.
    const struct
    {
        QStringList uiLanguages;
        const char *setting;
        const char *expected;
    } rows[] = {
        { { "fr-FR", "fr" }, "", "fr" },
        { { "C" }, "", "fr" },
        { {}, "", "fr" },
        { { "en-US", "en-Latn-US", "en" }, "", "en" },
        { { "en_GB" }, "", "en" },
        { { "de-DE", "de", "en-US" }, "", "en" },
        { { "de-DE", "de" }, "", "fr" },
        { { "fr-CA", "en-US" }, "", "fr" },
        { { "en-US" }, "fr", "fr" },
        { { "fr-FR" }, "en", "en" },
        { { "C" }, " EN ", "en" },
        { { "en-US" }, "klingon", "en" },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(chooseLanguage(row.uiLanguages, QString::fromLatin1(row.setting)),
            QLatin1String(row.expected))
            << row.uiLanguages.join(',').toStdString() << " / " << row.setting;
    }
}

} // namespace

// --help names every setting with its default, from the same table as the user guide's.
TEST(CommandLine, HelpListsEverySettingOfTheRegistry)
{
    const std::string usage = commandLineUsage();
    for (const SettingInfo &info : settingsRegistry()) {
        // Section, key and default are searched for as one piece, so the test also fails when the
        // help shows a setting with a different default.
        const std::string entry
            = std::string("[") + info.section + "] " + info.key + "=" + info.defaultValue;
        EXPECT_NE(usage.find(entry), std::string::npos) << entry;
    }
}
