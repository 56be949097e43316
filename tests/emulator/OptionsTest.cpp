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

TEST(EmulatorOptions, LineTimingDefaultsByModeAndCanBeTurnedOff)
{
    struct Case
    {
        std::vector<std::string> args;
        std::uint32_t baud;
        int latency;
    };
    const Case cases[] = {
        { {}, 57600, 0 }, // the window shows what a unit on its line could
        { { "--headless" }, 0, 0 }, // headless stays instant for the tests
        { { "--baud", "0" }, 0, 0 },
        { { "--baud", "9600", "--headless" }, 9600, 0 },
        { { "--headless", "--baud", "57600", "--reply-latency", "16" }, 57600, 16 },
    };
    for (const Case &c : cases) {
        const OptionsParse parsed = parse(c.args);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_EQ(parsed.options.baud, c.baud);
        EXPECT_EQ(parsed.options.replyLatencyMs, c.latency);
    }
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
        { "--baud", "299" },
        { "--baud", "57600x" },
        { "--baud", "-1" },
        { "--reply-latency", "256" },
        { "--reply-latency", "16ms" },
        { "--no-such-option" },
    };
    for (const auto &args : refused) {
        const OptionsParse parsed = parse(args);
        EXPECT_FALSE(parsed.ok) << args[0] << (args.size() > 1 ? " " + args[1] : "");
        EXPECT_FALSE(parsed.error.empty());
    }
}

} // namespace
