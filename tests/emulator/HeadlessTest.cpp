// pelox-emulator --headless as a separate process, driven the way the application drives a unit:
// the real SerialPort and DisplayUnit over the program's link. A held key from the script shows
// as exactly its repeat count to a poller; the PNG and ASCII dumps at exit show the dots the
// frames put there; SIGTERM ends the program and removes the link. Also the script language's
// parser and the PNG scaling, in process.
#include "DisplayUnit.h"
#include "SerialPort.h"

#include "EmulatedUnit.h"
#include "FrameLogText.h"
#include "LcdImage.h"
#include "Script.h"
#include "ScriptRunner.h"
#include "TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

bool exists(const std::string &path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0;
}

std::string readAll(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program running headless, its standard output going to a file.
class Emulator
{
public:
    // window: the window mode, on Qt's offscreen platform. output: the file in dir that takes
    // its standard output and error.
    Emulator(const TempDir &dir, std::vector<std::string> args, bool window = false,
        const char *output = "stdout")
        : m_link(dir.file("link"))
        , m_output(dir.file(output))
    {
        args.insert(args.begin(), { PELOX_EMULATOR, "--link", m_link });
        if (!window)
            args.insert(args.begin() + 1, "--headless");
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // The environment of the test, its Qt platform (if any) replaced by offscreen: getenv()
        // takes the first entry of a name, so an inherited one would win.
        const std::string platform = "QT_QPA_PLATFORM=";
        std::vector<std::string> env;
        for (char **e = environ; *e; ++e) {
            if (std::string(*e).compare(0, platform.size(), platform) != 0)
                env.emplace_back(*e);
        }
        env.emplace_back(platform + "offscreen");
        std::vector<char *> envp;
        for (std::string &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(
            &actions, 1, m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        m_started
            = posix_spawn(&m_pid, PELOX_EMULATOR, &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Emulator()
    {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    // True once the link is there, within five seconds.
    bool waitForLink() const
    {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (m_started && !exists(m_link) && Clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(5));
        return exists(m_link);
    }

    // Sends the signal and returns the exit status, or -1 when the program did not end in 5 s
    // or was ended by the signal itself.
    int terminate(int signal = SIGTERM)
    {
        ::kill(m_pid, signal);
        return exitStatus();
    }

    // The exit status once the program ends by itself within 5 s, else -1.
    int exitStatus()
    {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        int status = 0;
        while (Clock::now() < deadline) {
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_reaped = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(milliseconds(5));
        }
        return -1;
    }

    const std::string &link() const { return m_link; }
    std::string output() const { return readAll(m_output); }

private:
    std::string m_link;
    std::string m_output;
    pid_t m_pid = -1;
    bool m_started = false;
    bool m_reaped = false;
};

TEST(HeadlessTest, HeldKeyFromTheScriptRepeatsForItsCount)
{
    TempDir dir;
    Emulator emulator(dir, { "--commands", "at 0 hold 0x02018000 5", "--log" });
    ASSERT_TRUE(emulator.waitForLink());
    SerialPort port;
    ASSERT_EQ(port.open(emulator.link().c_str(), 57600, true, 100), 1);
    DisplayUnit display(port);

    // Poll like the control loop until the remote has been silent for 11 polls.
    int codes = 0;
    int silent = 0;
    for (int polls = 0; polls < 200 && silent < 11; ++polls) {
        std::uint32_t key = 0;
        ASSERT_TRUE(display.readKey(key, 7));
        if (key == DisplayUnit::NoKey) {
            ++silent;
        } else {
            EXPECT_EQ(key, 0x02018000u);
            EXPECT_EQ(silent, 0) << "the key came back after silence";
            ++codes;
        }
    }
    EXPECT_EQ(codes, 5);
    EXPECT_EQ(silent, 11);
    port.close();

    EXPECT_EQ(emulator.terminate(), 0);
    EXPECT_FALSE(exists(emulator.link())) << "the link is removed on SIGTERM";
    const std::string out = emulator.output();
    EXPECT_NE(out.find("pelox-emulator: link " + emulator.link()), std::string::npos) << out;
    EXPECT_NE(out.find("key polls 16"), std::string::npos) << out;
}

// A second emulator on a link the first still serves refuses to start, naming the link, and leaves
// the first one's link as it was.
TEST(HeadlessTest, SecondEmulatorOnALiveLinkRefuses)
{
    TempDir dir;
    Emulator first(dir, { "--exit-after", "20000" });
    ASSERT_TRUE(first.waitForLink());
    char target[256] = {};
    ASSERT_GT(::readlink(first.link().c_str(), target, sizeof target - 1), 0);

    Emulator second(dir, { "--exit-after", "20000" }, false, "second");
    EXPECT_EQ(second.exitStatus(), 1);
    EXPECT_NE(second.output().find(first.link() + " is in use"), std::string::npos)
        << second.output();
    char after[256] = {};
    ASSERT_GT(::readlink(first.link().c_str(), after, sizeof after - 1), 0);
    EXPECT_STREQ(after, target);
    EXPECT_EQ(first.terminate(), 0);
}

// Every signal that ends the program, the terminal's hang-up and quit included, removes the link
// and exits normally, with or without the window.
TEST(HeadlessTest, EndingSignalsRemoveTheLinkInBothModes)
{
    for (const bool window : { false, true }) {
        for (const int signal : { SIGTERM, SIGINT, SIGHUP, SIGQUIT }) {
            SCOPED_TRACE(
                testing::Message() << (window ? "window, " : "headless, ") << "signal " << signal);
            TempDir dir;
            Emulator emulator(dir, {}, window);
            ASSERT_TRUE(emulator.waitForLink());
            EXPECT_EQ(emulator.terminate(signal), 0);
            EXPECT_FALSE(exists(emulator.link()));
        }
    }
}

TEST(HeadlessTest, DumpsAtExitShowTheDotsTheFramesSet)
{
    TempDir dir;
    const std::string png = dir.file("lcd.png");
    const std::string ascii = dir.file("lcd.txt");
    Emulator emulator(dir, { "--png", png, "--scale", "1", "--ascii", ascii });
    ASSERT_TRUE(emulator.waitForLink());
    SerialPort port;
    ASSERT_EQ(port.open(emulator.link().c_str(), 57600, true, 100), 1);
    {
        DisplayUnit display(port);
        ASSERT_TRUE(display.drawLine(0, 0, 0, 121, 1, 7)); // the top row
        ASSERT_TRUE(display.drawLine(31, 121, 31, 121, 1, 7)); // the bottom right dot
        ASSERT_TRUE(display.drawLine(10, 5, 20, 5, 1, 7)); // part of column 5
        ASSERT_TRUE(display.drawLine(15, 5, 15, 5, 0, 7)); // and a gap in it
    }
    port.close();
    ASSERT_EQ(emulator.terminate(), 0);

    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(122, 32));
    const QRgb clear = image.pixel(60, 20);
    const QRgb set = image.pixel(0, 0);
    EXPECT_NE(set, clear);
    EXPECT_LT(qGray(set), qGray(clear)) << "set dots are the dark ones";
    int setPixels = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 122; ++x) {
            const bool on = image.pixel(x, y) == set;
            const bool expected
                = y == 0 || (x == 121 && y == 31) || (x == 5 && y >= 10 && y <= 20 && y != 15);
            EXPECT_EQ(on, expected) << "dot " << x << "," << y;
            setPixels += on ? 1 : 0;
        }
    }
    EXPECT_EQ(setPixels, 122 + 1 + 10);

    const std::string art = readAll(ascii);
    ASSERT_EQ(art.size(), 32u * 123u);
    EXPECT_EQ(art.substr(0, 123), std::string(122, '#') + "\n");
    EXPECT_EQ(art[31 * 123 + 121], '#');
    EXPECT_EQ(art[15 * 123 + 5], '.');
    EXPECT_EQ(art[14 * 123 + 5], '#');
}

// Scripts read the log lines by field (the Windows stage takes the opcode, the first bytes and the
// fate, last; the line-time bench the two times after "line" and "reply").
TEST(HeadlessTest, FrameLogLineCarriesTheTimesAndEndsWithTheFate)
{
    const auto start = EmulatedUnit::Clock::time_point(std::chrono::seconds(100));
    EmulatedUnit::FrameRecord record;
    record.number = 12;
    record.bytes = { 0x01, 0x04, 'i', 0x6E };
    record.opcode = 'i';
    record.reply = { '6', 'E', '\r', 0xFF, 0xFF, 0xFF, 0xFF };
    record.started = start + std::chrono::microseconds(1000000);
    record.time = start + std::chrono::microseconds(1000521);
    record.replied = record.time + std::chrono::microseconds(1215);
    EXPECT_EQ(frameLogLine(record, start),
        "#12   1000.521 ms 'i' 01 04 69 6E -> 36 45 0D FF FF FF FF line 0.521 reply 1.215 [ok]");
    record.reply.clear();
    record.replied = {};
    record.fate = EmulatedUnit::AckFate::Lost;
    EXPECT_EQ(frameLogLine(record, start),
        "#12   1000.521 ms 'i' 01 04 69 6E -> - line 0.521 reply - [lost]");
}

TEST(HeadlessTest, PngScaleRepeatsEachDotAsASquare)
{
    EmulatedUnit unit;
    const std::uint8_t dot[] = { 0x01, 0x09, 'z', 2, 3, 2, 3, 1, 0 };
    std::uint8_t frame[9];
    std::copy(dot, dot + 9, frame);
    frame[8] = EmulatedUnit::checksum(frame, 8);
    unit.consume(frame, sizeof frame);
    const QImage image = lcdImage(unit.dots(), 3);
    EXPECT_EQ(image.size(), QSize(366, 96));
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 366; ++x) {
            const bool inside = x / 3 == 3 && y / 3 == 2;
            ASSERT_EQ(image.pixel(x, y) == image.pixel(9, 6), inside) << x << "," << y;
        }
    }
}

TEST(HeadlessTest, ScriptStepsParseInTimeOrderAndBadOnesAreNamed)
{
    const ScriptParse good = parseScript("at 900 temp 0 -5; at 500 hold 0x02730C00 3\n"
                                         "# a comment; at 1 quit\n"
                                         "at 500 png out.png 4 ; at 2000 faults 7 0.1 0 0.2 0\n"
                                         "at 3000 baud 9600; at 3000 reply-latency 16");
    ASSERT_TRUE(good.ok) << good.error;
    ASSERT_EQ(good.steps.size(), 6u);
    EXPECT_EQ(good.steps[4].action, ScriptStep::Action::Baud);
    EXPECT_EQ(good.steps[4].count, 9600);
    EXPECT_EQ(good.steps[5].action, ScriptStep::Action::ReplyLatency);
    EXPECT_EQ(good.steps[5].count, 16);
    EXPECT_EQ(good.steps[0].action, ScriptStep::Action::Hold);
    EXPECT_EQ(good.steps[0].code, 0x02730C00u);
    EXPECT_EQ(good.steps[0].count, 3);
    EXPECT_EQ(good.steps[1].action, ScriptStep::Action::Png);
    EXPECT_EQ(good.steps[1].count, 4);
    EXPECT_EQ(good.steps[2].degrees, -5);
    EXPECT_DOUBLE_EQ(good.steps[3].probabilities[2], 0.2);

    EmulatedUnit unit;
    for (const ScriptStep &step : good.steps)
        applyToUnit(step, unit);
    EXPECT_EQ(unit.temperature(0), -5);
    EXPECT_EQ(unit.faults().seed, 7u);
    EXPECT_EQ(unit.faults().lostIncomingByte, 0.0) << "the faults on the way in default to none";
    const ScriptParse inward = parseScript("at 0 faults 9 0 0 0 0 0.01 0.02");
    ASSERT_TRUE(inward.ok) << inward.error;
    applyToUnit(inward.steps[0], unit);
    EXPECT_DOUBLE_EQ(unit.faults().lostIncomingByte, 0.01);
    EXPECT_DOUBLE_EQ(unit.faults().flippedIncomingByte, 0.02);

    const char *const bad[] = {
        "hold 0x1 2", // no time
        "at 10 jump", // unknown action
        "at 10 hold 0x1", // missing argument
        "at 10 temp 8 20", // no sensor 8
        "at 10 temp 0 200", // not a signed byte
        "at 10 silent maybe", //
        "at 10 faults 1 2 0 0 0", // a probability above 1
        "at 10 baud 100", // below 300 baud
        "at 10 baud fast", //
        "at 10 reply-latency 256", // adapters go to 255 ms
        "at 10 png lcd.png 0", // scales go from 1 to 64, as --scale
        "at 10 png lcd.png 100000", //
        "at 10 faults 1 0 0 0 0 0.1 2", // a probability above 1 on the way in
        "at -5 quit", //
    };
    for (const char *text : bad) {
        const ScriptParse parsed = parseScript(std::string("at 0 log; ") + text);
        EXPECT_FALSE(parsed.ok) << text;
        EXPECT_NE(parsed.error.find("step 2"), std::string::npos) << parsed.error;
        EXPECT_TRUE(parsed.steps.empty());
    }
}

// A refusal shows which step it was, not the step itself: a line of any length (one of 10 MB
// here) is quoted to its first 80 characters, a character of several bytes kept whole.
TEST(HeadlessTest, RefusedStepsQuoteAtMostEightyCharacters)
{
    const std::string longWord(10u << 20, 'x');
    std::string accents;
    for (int i = 0; i < 100; ++i)
        accents += "\xC3\xA9"; // é
    const struct
    {
        std::string step;
        std::string quotedStep; // how the step is quoted
        std::string why; // and the reason, quoting its word
    } rows[] = {
        { "at 0 hold " + longWord + " 3", "at 0 hold " + std::string(70, 'x') + "...",
            "key code expected, got \"" + std::string(80, 'x') + "...\"" },
        { "at 0 " + accents, "at 0 " + accents.substr(0, 2 * 75) + "...",
            "unknown action \"" + accents.substr(0, 2 * 80) + "...\"" },
        { "at 0 temp 9 " + std::string(68, '1'), "at 0 temp 9 " + std::string(68, '1'),
            "sensor 0-7 expected, got \"9\"" }, // 80 characters: quoted whole
    };
    for (const auto &row : rows) {
        const ScriptParse parsed = parseScript(row.step);
        ASSERT_FALSE(parsed.ok);
        EXPECT_EQ(parsed.error, "step 1 (" + row.quotedStep + "): " + row.why);
    }
}

TEST(HeadlessTest, DumpsThatTheDiskRefusesSaySoAndFail)
{
    const std::vector<std::string> rows[] = {
        { "--commands", "at 0 png /dev/full; at 0 quit" },
        { "--commands", "at 0 ascii /dev/full; at 0 quit" },
        { "--png", "/dev/full", "--exit-after", "0" },
        { "--ascii", "/dev/full", "--exit-after", "0" },
    };
    for (const auto &args : rows) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        TempDir dir;
        Emulator emulator(dir, args);
        EXPECT_EQ(emulator.exitStatus(), 1);
        EXPECT_NE(
            emulator.output().find("pelox-emulator: cannot write /dev/full\n"), std::string::npos)
            << emulator.output();
    }
}

// One 'i' request straight into the unit; the key code it reports.
std::uint32_t polledKey(EmulatedUnit &unit)
{
    std::uint8_t frame[] = { 0x01, 0x04, 'i', 0x6E };
    std::vector<std::uint8_t> reply;
    for (const auto &chunk : unit.consume(frame, sizeof frame))
        reply.insert(reply.end(), chunk.bytes.begin(), chunk.bytes.end());
    if (reply.size() != 7)
        return 0;
    return std::uint32_t(reply[3]) << 24 | std::uint32_t(reply[4]) << 16
        | std::uint32_t(reply[5]) << 8 | reply[6];
}

// A tap reports its code from its start until its length has passed, however often it is polled,
// timed from when it really began; a press of the script's own takes the key over from a tap.
TEST(HeadlessTest, TapReportsItsCodeForItsLengthWhateverThePolls)
{
    const ScriptParse script = parseScript("at 100 tap 0x02730C00 60; at 400 tap 0x02720000 50\n"
                                           "at 420 press 0x027C0000; at 900 release");
    ASSERT_TRUE(script.ok) << script.error;
    EXPECT_EQ(script.steps[0].action, ScriptStep::Action::Tap);
    EXPECT_EQ(script.steps[0].count, 60);
    EmulatedUnit unit;
    std::vector<std::string> taps;
    ScriptRunner::Hooks hooks;
    hooks.tapped = [&](std::uint32_t code, long long ms) {
        taps.push_back(std::to_string(code) + "/" + std::to_string(ms));
    };
    ScriptRunner runner(unit, script.steps, hooks);
    struct Moment
    {
        long long elapsed;
        std::uint32_t reported; // by each of three polls
        long long nextDueIn;
    };
    const Moment moments[] = {
        { 0, EmulatedUnit::NoKey, 100 },
        { 105, 0x02730C00, 60 }, // began 5 ms late: it lasts until 165
        { 140, 0x02730C00, 25 },
        { 164, 0x02730C00, 1 },
        { 165, EmulatedUnit::NoKey, 235 },
        { 400, 0x02720000, 20 },
        { 420, 0x027C0000, 480 }, // the press is not ended by the tap
        { 460, 0x027C0000, 440 },
        { 900, EmulatedUnit::NoKey, -1 },
    };
    for (const Moment &m : moments) {
        runner.runDue(m.elapsed);
        for (int poll = 0; poll < 3; ++poll)
            EXPECT_EQ(polledKey(unit), m.reported) << "at " << m.elapsed << " ms, poll " << poll;
        EXPECT_EQ(runner.nextDueIn(m.elapsed), m.nextDueIn) << "at " << m.elapsed << " ms";
    }
    EXPECT_TRUE(runner.finished());
    EXPECT_EQ(taps, (std::vector<std::string> { "41094144/60", "41025536/50" }));
    EXPECT_FALSE(parseScript("at 0 tap 0x02730C00").ok) << "a tap needs its length";
    EXPECT_FALSE(parseScript("at 0 tap 0x02730C00 -5").ok);
}

} // namespace
