// Command line parsing for pelox-emulator: one table row per option with the field it fills.
#include "Options.h"

#include "LinePacer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Records why an argument was refused; always false, for "return fail(...)".
bool fail(std::string &why, const std::string &reason)
{
    why = reason;
    return false;
}

// The same for a value of the wrong form: "expected WHAT".
bool expected(std::string &why, const std::string &what)
{
    return fail(why, "expected " + what);
}

// The largest script read: far beyond any hand-written one, small enough to hold in memory.
constexpr std::uintmax_t MaxScriptBytes = 16u << 20;

// Reads a script file whole. Only a regular file is read (a directory, a device such as
// /dev/zero or a pipe is refused), and never more than MaxScriptBytes of it, whatever its size
// said when it was looked at; what is kept grows with what was read.
bool readScript(const std::string &path, std::string &text, std::string &why)
{
    std::error_code error;
    // The error_code form reports a failed look-up without throwing. It follows symbolic links, so
    // a link to a regular file is accepted. When error is set, the regular-file test is skipped
    // and the open below reports the failure.
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::directory)
        return fail(why, "cannot read " + path + ": it is a directory");
    if (!error && status.type() != std::filesystem::file_type::regular)
        return fail(why, "cannot read " + path + ": not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail(why, "cannot read " + path);
    std::string content;
    char chunk[65536];
    // The last chunk is usually short, which sets the stream's fail bit, but its bytes still count
    // through gcount(); the next read then yields 0 and ends the loop. The <= lets one more read
    // happen at exactly 16 MiB, after 256 full chunks: if it brings nothing the file fits, and if
    // it brings anything the size check below refuses it.
    while (content.size() <= MaxScriptBytes && in.read(chunk, sizeof chunk).gcount() > 0)
        content.append(chunk, static_cast<std::size_t>(in.gcount()));
    // bad() marks a real read error; reaching the end of the file sets only the eof and fail bits.
    if (in.bad())
        return fail(why, "cannot read " + path);
    if (content.size() > MaxScriptBytes)
        return fail(why, "cannot read " + path + ": larger than 16 MB");
    // The caller's text is replaced only on success.
    text = std::move(content);
    return true;
}

using Setter = std::function<bool(EmulatorOptions &, const std::string &, std::string &)>;

// Accepts a whole number in low..high with nothing after it. Base 0 takes C notation, so "0x10" is
// 16 and "010" is 8. "12ms" fails on the leftover characters, and the empty string needs its own
// test because strtoll() leaves end at its terminator. Input too large for the type is clamped to
// the largest long long, which lies above each limit used below. value is written even when the
// result is false.
bool number(const std::string &text, long long low, long long high, long long &value)
{
    char *end = nullptr;
    value = std::strtoll(text.c_str(), &end, 0);
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}

// Works like number(). "nan" parses, but fails both comparisons and is refused, and infinity fails
// the upper one.
bool probability(const std::string &text, double &value)
{
    char *end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && value >= 0.0 && value <= 1.0;
}

// Builds the setter for one probability. The pointer to member picks the field of FaultConfig, so
// the six fault options share this code and differ only in the field they name.
Setter chance(double EmulatedUnit::FaultConfig::*field)
{
    return [field](EmulatorOptions &o, const std::string &v, std::string &why) {
        if (!probability(v, o.faults.*field))
            return expected(why, "a probability from 0 to 1");
        return true;
    };
}

// One command line option. The setter gets the options to fill, the value (empty when takesValue
// is false) and a place for the reason; it returns false to refuse the value.
struct OptionRow
{
    const char *name;
    bool takesValue;
    Setter set;
};

// The flag rows return the assignment itself, which is true and so also reports success. When an
// option is repeated the later value replaces the earlier one, except for --commands and --script,
// which add to one common script.
const OptionRow Rows[] = {
    { "--headless", false,
        [](EmulatorOptions &o, const std::string &, std::string &) { return o.headless = true; } },
    { "--help", false,
        [](EmulatorOptions &o, const std::string &, std::string &) { return o.help = true; } },
    { "--version", false,
        [](EmulatorOptions &o, const std::string &, std::string &) { return o.version = true; } },
    { "--log", false,
        [](EmulatorOptions &o, const std::string &, std::string &) { return o.log = true; } },
    { "--link", true,
        [](EmulatorOptions &o, const std::string &v, std::string &) {
            o.link = v;
            return true;
        } },
    { "--png", true,
        [](EmulatorOptions &o, const std::string &v, std::string &) {
            o.png = v;
            return true;
        } },
    { "--ascii", true,
        [](EmulatorOptions &o, const std::string &v, std::string &) {
            o.ascii = v;
            return true;
        } },
    { "--commands", true,
        [](EmulatorOptions &o, const std::string &v, std::string &) {
            // The new line separates this text from what a later --commands or --script appends,
            // so two steps never run together. The pieces keep their command line order.
            o.script += v + "\n";
            return true;
        } },
    { "--script", true,
        [](EmulatorOptions &o, const std::string &v, std::string &why) {
            std::string text;
            if (!readScript(v, text, why))
                return false;
            // A file need not end with a new line, so one is added before anything else can
            // follow.
            o.script += text + "\n";
            return true;
        } },
    { "--scale", true,
        [](EmulatorOptions &o, const std::string &v, std::string &why) {
            long long n = 0;
            if (!number(v, 1, 64, n))
                return expected(why, "a scale from 1 to 64");
            o.scale = static_cast<int>(n);
            return true;
        } },
    { "--exit-after", true,
        [](EmulatorOptions &o, const std::string &v, std::string &why) {
            // Negative times are refused here; MainWindow starts its exit timer only for a value
            // of 0 or more.
            if (!number(v, 0, 1LL << 40, o.exitAfterMs))
                return expected(why, "milliseconds");
            return true;
        } },
    { "--seed", true,
        [](EmulatorOptions &o, const std::string &v, std::string &why) {
            long long n = 0;
            if (!number(v, 0, 1LL << 62, n))
                return expected(why, "a seed number");
            o.faults.seed = static_cast<std::uint64_t>(n);
            return true;
        } },
    { "--late-delay", true,
        [](EmulatorOptions &o, const std::string &v, std::string &why) {
            long long n = 0;
            if (!number(v, 0, 60000, n))
                return expected(why, "milliseconds");
            o.faults.lateDelay = std::chrono::milliseconds(n);
            return true;
        } },
    { "--position", true,
        [](EmulatorOptions &o, const std::string &v, std::string &why) {
            const std::size_t comma = v.find(',');
            long long x = 0;
            long long y = 0;
            // The comma test comes first, so the substr() calls run only with a valid position.
            // "100,50" gives 100 and 50; "100," fails on the empty second part, and "1,2,3"
            // because "2,3" is not a whole number.
            if (comma == std::string::npos || !number(v.substr(0, comma), 0, 100000, x)
                || !number(v.substr(comma + 1), 0, 100000, y))
                return expected(why, "a position X,Y in pixels");
            // Tells a requested 0,0 from no request at all, and is set only once both numbers have
            // passed.
            o.positioned = true;
            o.x = static_cast<int>(x);
            o.y = static_cast<int>(y);
            return true;
        } },
    { "--baud", true,
        [](EmulatorOptions &o, const std::string &v, std::string &why) {
            long long n = 0;
            // The limit given to number() is only a coarse one. validBaud() sets the real range,
            // and it sees the value before it is narrowed to 32 bits.
            if (!number(v, 0, 1LL << 32, n) || !validBaud(n))
                return expected(why, "0 (no pacing) or a baud rate from 300 to 4000000");
            o.baud = static_cast<std::uint32_t>(n);
            // Records that a rate was given, since an explicit 0 looks the same as pacing left off
            // by default.
            o.baudGiven = true;
            return true;
        } },
    { "--reply-latency", true,
        [](EmulatorOptions &o, const std::string &v, std::string &why) {
            long long n = 0;
            if (!number(v, 0, 1LL << 32, n) || !validReplyLatency(n))
                return expected(why, "milliseconds from 0 to 255");
            o.replyLatencyMs = static_cast<int>(n);
            return true;
        } },
    { "--lost", true, chance(&EmulatedUnit::FaultConfig::lostAck) },
    { "--late", true, chance(&EmulatedUnit::FaultConfig::lateAck) },
    { "--wrong", true, chance(&EmulatedUnit::FaultConfig::wrongAck) },
    { "--lost-bytes", true, chance(&EmulatedUnit::FaultConfig::lostReplyByte) },
    { "--lost-in", true, chance(&EmulatedUnit::FaultConfig::lostIncomingByte) },
    { "--flipped-in", true, chance(&EmulatedUnit::FaultConfig::flippedIncomingByte) },
};

} // namespace

// 0 stands for no pacing and is valid although it lies below MinBaud. The argument is a long long
// so that a caller can test a number before narrowing it.
bool validBaud(long long baud)
{
    return baud == 0 || (baud >= LinePacer::MinBaud && baud <= LinePacer::MaxBaud);
}

// 0 is valid and means that replies are not held back.
bool validReplyLatency(long long milliseconds)
{
    return milliseconds >= 0 && milliseconds <= LinePacer::MaxReplyLatencyMs;
}

std::string defaultLinkPath()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    // An XDG_RUNTIME_DIR that is set but empty counts as unset; otherwise the link would end up in
    // the root folder.
    const std::string folder = runtime && *runtime ? runtime : "/tmp";
    return folder + "/pelox-emulator.link";
}

// Walks the arguments once and stops at the first error. The options may be partly filled by then,
// so a caller has to look at ok before using them.
OptionsParse parseOptions(int argc, char **argv)
{
    OptionsParse result;
    // Set before the loop so that --link can replace it.
    result.options.link = defaultLinkPath();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const OptionRow *row = nullptr;
        // Names must match in full, so a value has to be a separate argument: "--baud 9600" is
        // understood, "--baud=9600" is an unknown option.
        for (const OptionRow &r : Rows) {
            if (arg == r.name)
                row = &r;
        }
        if (!row) {
            result.ok = false;
            result.error = "unknown option " + arg;
            return result;
        }
        std::string value;
        if (row->takesValue) {
            if (i + 1 >= argc) {
                result.ok = false;
                result.error = arg + " needs a value";
                return result;
            }
            // Steps over the value so that the loop does not read it as an option. Whatever comes
            // next is taken, even if it starts with dashes.
            value = argv[++i];
        }
        std::string why;
        if (!row->set(result.options, value, why)) {
            result.ok = false;
            // For "--scale 0" this gives "--scale 0: expected a scale from 1 to 64".
            result.error = arg + " " + value + ": " + why;
            return result;
        }
    }
    // Decided after the loop because it depends on two options that may come in either order:
    // "--baud 9600 --headless" must keep 9600, while --headless alone gives 0.
    if (!result.options.baudGiven)
        result.options.baud = result.options.headless ? 0 : WindowDefaultBaud;
    return result;
}

const char *usageText()
{
    // One string literal, valid for the whole run. Its option names, limits and defaults are
    // written out by hand, so a change to Rows, to WindowDefaultBaud or to the script steps needs
    // the same change here.
    return "usage: pelox-emulator [options]\n"
           "  --headless          no window: serve the link, run the script, dump, exit\n"
           "  --version           print the version and exit\n"
           "  --link PATH         symlink to the pseudo-terminal (default "
           "$XDG_RUNTIME_DIR/pelox-emulator.link, else /tmp/pelox-emulator.link)\n"
           "  --script FILE       timed steps, see below\n"
           "  --commands TEXT     timed steps given on the command line\n"
           "  --png FILE          save the LCD as PNG at exit (--scale N: N x N pixels a dot)\n"
           "  --ascii FILE        save the LCD as ASCII art at exit ('#' set, '.' clear)\n"
           "  --log               print the frame log (headless: at exit and on 'log' steps;\n"
           "                      window: each frame as it comes)\n"
           "  --exit-after MS     exit after MS milliseconds (also on SIGTERM, SIGINT, SIGHUP,\n"
           "                      SIGQUIT and 'quit')\n"
           "  --seed N --lost P --late P --wrong P --lost-bytes P --late-delay MS\n"
           "                      fault injection: probabilities 0-1, replayable from the seed\n"
           "  --lost-in P --flipped-in P\n"
           "                      faults on the way to the unit: each byte lost, or changed in\n"
           "                      one bit, with probability P\n"
           "  --position X,Y      place the window's top-left corner at X,Y\n"
           "  --baud N            pace the link like a line at N baud 8N1, 0 = off (default:\n"
           "                      57600 in the window, 0 headless)\n"
           "  --reply-latency MS  hold each reply like a USB adapter's latency timer: MS after\n"
           "                      its first byte, or once 62 bytes wait (default 0 = off)\n"
           "script steps, separated by ';' or new lines, '#' comments:\n"
           "  at MS hold CODE POLLS | press CODE | type CODE | release | temp SENSOR DEGREES\n"
           "  at MS silent on|off | faults SEED LOST LATE WRONG BYTES [LOST-IN FLIPPED-IN]\n"
           "  at MS baud N | reply-latency MS\n"
           "  at MS png FILE [SCALE] | ascii FILE | log | grab FILE | quit\n";
}
