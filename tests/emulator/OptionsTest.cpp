// The emulator's command line: values are read whole and checked against their range, and a
// refused argument says what was expected instead of being half taken.
#include "Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test hands an argument list to the helper below, which builds the argc and argv that
// parseOptions reads, and then checks the result it returns. For an accepted line that is ok and
// the option values, for a refused one ok being false and the error text. Tables of rows go
// through the helper one row at a time.
OptionsParse parse(std::vector<std::string> args)
{
    // The program name takes slot 0, as in a real argv, so parse({}) still passes an argc of 1. It
    // goes in before the pointers are collected because an insert moves the strings.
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
    // The third and fourth rows override each mode's default: 0 stops the pacing with a window,
    // 9600 starts it without one. The last two put --headless after and before --baud, so the
    // given rate must win in either order.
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
    // The test above accepts --baud 0, so with -1 and 299 refused the valid rates are 0 and a
    // range that starts above 299.
    const std::vector<std::vector<std::string>> refused = {
        { "--position", "570" },
        { "--position", "570,ten" },
        { "--position", "-5,10" },
        { "--position", "5,10,15" },
        { "--position" },
        { "--scale", "0" },
        { "--lost", "1.5" },
        { "--lost-in", "1.5" },
        { "--flipped-in", "-0.1" },
        { "--baud", "299" },
        { "--baud", "57600x" },
        { "--baud", "-1" },
        { "--reply-latency", "256" },
        { "--reply-latency", "16ms" },
        { "--no-such-option" },
    };
    for (const auto &args : refused) {
        const OptionsParse parsed = parse(args);
        // A row such as a lone --position has no args[1] to print.
        EXPECT_FALSE(parsed.ok) << args[0] << (args.size() > 1 ? " " + args[1] : "");
        EXPECT_FALSE(parsed.error.empty());
    }
}

TEST(EmulatorOptions, RefusalsSayWhatWasWrong)
{
    const std::string folder = ::testing::TempDir();
    const struct
    {
        std::vector<std::string> args;
        std::string error;
    } rows[] = {
        { { "--scale", "0" }, "--scale 0: expected a scale from 1 to 64" },
        { { "--script", folder },
            "--script " + folder + ": cannot read " + folder + ": it is a directory" },
        { { "--script", "/nonexistent/steps" },
            "--script /nonexistent/steps: cannot read /nonexistent/steps" },
    };
    for (const auto &row : rows) {
        const OptionsParse parsed = parse(row.args);
        EXPECT_FALSE(parsed.ok);
        EXPECT_EQ(parsed.error, row.error);
    }
}

TEST(EmulatorOptions, FaultsOnTheWayToTheUnitAreTaken)
{
    // The two rates differ, so values stored in each other's fields would fail.
    const OptionsParse parsed
        = parse({ "--lost-in", "0.01", "--flipped-in", "0.02", "--seed", "5" });
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_DOUBLE_EQ(parsed.options.faults.lostIncomingByte, 0.01);
    EXPECT_DOUBLE_EQ(parsed.options.faults.flippedIncomingByte, 0.02);
    EXPECT_EQ(parsed.options.faults.seed, 5u);
}

} // namespace
