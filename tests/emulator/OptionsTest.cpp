// The emulator's command line: values are read whole and checked against their range, and a
// refused argument says what was expected instead of being half taken.
#include "Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

OptionsParse parse(std::vector<std::string> args)
{
    args.insert(args.begin(), "pelox-emulator");
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    return parseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(EmulatorOptions, PositionPlacesTheWindow)
{
    const OptionsParse parsed = parse({ "--position", "570,10" });
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_TRUE(parsed.options.positioned);
    EXPECT_EQ(parsed.options.x, 570);
    EXPECT_EQ(parsed.options.y, 10);
    EXPECT_FALSE(parse({}).options.positioned) << "without the option the window manager decides";
}

TEST(EmulatorOptions, MalformedValuesAreRefused)
{
    const std::vector<std::vector<std::string>> refused = {
        { "--position", "570" },
        { "--position", "570,ten" },
        { "--position", "-5,10" },
        { "--position", "5,10,15" },
        { "--position" },
        { "--scale", "0" },
        { "--lost", "1.5" },
        { "--no-such-option" },
    };
    for (const auto &args : refused) {
        const OptionsParse parsed = parse(args);
        EXPECT_FALSE(parsed.ok) << args[0] << (args.size() > 1 ? " " + args[1] : "");
        EXPECT_FALSE(parsed.error.empty());
    }
}

} // namespace
