// Parsing of the emulator's script language (see Script.h) into timed steps, one table row per
// action with its argument pattern, and the steps that act on the unit alone.
#include "Script.h"

#include "EmulatedUnit.h"
#include "Options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

// Records why an argument was refused; always false, for "return fail(...)".
bool fail(std::string &why, const std::string &reason)
{
    why = reason;
    return false;
}

// The most of a script's own text that a refusal quotes: a refused step can be a line of any
// length, and the message only has to show which one.
constexpr std::size_t MaxQuoted = 80;

// text cut to its first MaxQuoted characters (UTF-8 sequences kept whole), "..." marking a cut.
std::string excerpt(const std::string &text)
{
    // Counts characters but advances in bytes: after each lead byte the inner loop takes in the
    // continuation bytes (bit pattern 10xxxxxx), so a two-byte "é" uses up one of the 80 and is
    // never split. A text of exactly 80 characters ends with end at text.size() and gets no "...".
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size() && characters < MaxQuoted; ++characters) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return end < text.size() ? text.substr(0, end) + "..." : text;
}

std::string quoted(const std::string &word)
{
    return "\"" + excerpt(word) + "\"";
}

// Argument pattern letters: c code, n integer, x sensor 0-7, d degrees, p probability, f file,
// o on/off, s optional scale 1-64, q optional probability, b baud rate, l reply latency.
struct ActionRow
{
    const char *name;
    ScriptStep::Action action;
    const char *args;
};

// The pattern's letters are matched to the words after the action by position, so optional letters
// must stand last. Several letters store into ScriptStep::count, so a pattern can hold only one of
// n, s, x, b, l and o.
const ActionRow Actions[] = {
    { "hold", ScriptStep::Action::Hold, "cn" },
    { "press", ScriptStep::Action::Press, "c" },
    { "release", ScriptStep::Action::Release, "" },
    { "tap", ScriptStep::Action::Tap, "cn" },
    { "type", ScriptStep::Action::Type, "c" },
    { "temp", ScriptStep::Action::Temp, "xd" },
    { "silent", ScriptStep::Action::Silent, "o" },
    { "faults", ScriptStep::Action::Faults, "nppppqq" },
    { "baud", ScriptStep::Action::Baud, "b" },
    { "reply-latency", ScriptStep::Action::ReplyLatency, "l" },
    { "png", ScriptStep::Action::Png, "fs" },
    { "ascii", ScriptStep::Action::Ascii, "f" },
    { "log", ScriptStep::Action::Log, "" },
    { "grab", ScriptStep::Action::Grab, "f" },
    { "quit", ScriptStep::Action::Quit, "" },
};

// The refusal text for 's' in takeArgument spells this limit out, so the two change together.
constexpr long long MaxScale = 64; // as --scale

// The whole word must be a number. Base 0 reads "0x10" as 16 and also "010" as 8, since a leading
// zero means octal.
bool toInteger(const std::string &word, long long &value)
{
    if (word.empty())
        return false;
    char *end = nullptr;
    // strtoll leaves errno alone on success, so an older error would otherwise make a good number
    // look out of range.
    errno = 0;
    value = std::strtoll(word.c_str(), &end, 0);
    return errno == 0 && *end == '\0';
}

bool toProbability(const std::string &word, double &value)
{
    char *end = nullptr;
    value = std::strtod(word.c_str(), &end);
    // The range test also refuses "nan", which strtod accepts, because both comparisons are false
    // for it. "0.5x" fails as end stops at the x.
    return !word.empty() && *end == '\0' && value >= 0.0 && value <= 1.0;
}

// Fills one argument of step from word; false with a reason when it does not fit.
bool takeArgument(
    char kind, const std::string &word, ScriptStep &step, int &probability, std::string &why)
{
    long long n = 0;
    switch (kind) {
    case 'c':
        // The range is checked before the cast, which would otherwise turn 0x100000000 into code
        // 0.
        if (!toInteger(word, n) || n < 0 || n > 0xFFFFFFFFLL)
            return fail(why, "key code expected, got " + quoted(word));
        step.code = static_cast<std::uint32_t>(n);
        return true;
    case 'n':
        if (!toInteger(word, n) || n < 0)
            return fail(why, "number expected, got " + quoted(word));
        step.count = n;
        return true;
    case 's':
        if (!toInteger(word, n) || n < 1 || n > MaxScale)
            return fail(why, "scale 1-64 expected, got " + quoted(word));
        step.count = n;
        return true;
    case 'x':
        if (!toInteger(word, n) || n < 0 || n >= EmulatedUnit::SensorCount)
            return fail(why, "sensor 0-7 expected, got " + quoted(word));
        step.count = n;
        return true;
    case 'd':
        if (!toInteger(word, n) || n < -128 || n > 127)
            return fail(why, "degrees -128 to 127 expected, got " + quoted(word));
        step.degrees = static_cast<int>(n);
        return true;
    case 'p':
    case 'q':
        // The caller keeps the index across the arguments of one step, so each probability lands
        // in the next slot. The "faults" pattern has four p and two q, which fills all six slots;
        // a longer pattern needs a larger array.
        if (!toProbability(word, step.probabilities[probability++]))
            return fail(why, "probability 0-1 expected, got " + quoted(word));
        return true;
    case 'b':
        if (!toInteger(word, n) || !validBaud(n))
            return fail(why, "baud 0 or 300-4000000 expected, got " + quoted(word));
        step.count = n;
        return true;
    case 'l':
        if (!toInteger(word, n) || !validReplyLatency(n))
            return fail(why, "latency 0-255 ms expected, got " + quoted(word));
        step.count = n;
        return true;
    case 'o':
        if (word != "on" && word != "off")
            return fail(why, "on or off expected, got " + quoted(word));
        step.count = word == "on" ? 1 : 0;
        return true;
    case 'f':
        // Any word is taken as a file name, but parseScript has already split at blanks and ';'
        // and cut at '#', so a name cannot contain these.
        step.file = word;
        return true;
    }
    // Reached only by a pattern letter without a case above; the step is then refused with an
    // empty reason.
    return false;
}

bool parseStep(const std::vector<std::string> &words, ScriptStep &step, std::string &why)
{
    // The size test comes first: it guards words[1] and words[2], and keeps the subtraction of 3
    // below from wrapping around.
    if (words.size() < 3 || words[0] != "at" || !toInteger(words[1], step.at) || step.at < 0)
        return fail(why, "expected \"at MS ACTION ...\"");
    const auto row = std::find_if(std::begin(Actions), std::end(Actions),
        [&](const ActionRow &r) { return words[2] == r.name; });
    if (row == std::end(Actions))
        return fail(why, "unknown action " + quoted(words[2]));
    step.action = row->action;
    // Set before the arguments are read, so that a given scale replaces it; count otherwise starts
    // at 0, which is below the smallest scale.
    if (step.action == ScriptStep::Action::Png)
        step.count = 1; // scale
    const std::string pattern = row->args;
    const std::size_t given = words.size() - 3;
    // Optional letters lower the minimum only: "nppppqq" has seven letters, two of them optional,
    // so "faults" takes 5 to 7 arguments.
    const std::size_t optional = std::count_if(
        pattern.begin(), pattern.end(), [](char kind) { return kind == 's' || kind == 'q'; });
    if (given > pattern.size() || given < pattern.size() - optional)
        return fail(why,
            std::string("\"") + row->name + "\" takes " + std::to_string(pattern.size() - optional)
                + " to " + std::to_string(pattern.size()) + " arguments");
    int probability = 0;
    for (std::size_t i = 0; i < given; ++i) {
        if (!takeArgument(pattern[i], words[3 + i], step, probability, why))
            return false;
    }
    return true;
}

} // namespace

// All or nothing: the first bad step empties the list and ends the parse. A text without any step
// is a valid script with no steps.
ScriptParse parseScript(const std::string &text)
{
    ScriptParse result;
    std::string cleaned;
    bool comment = false;
    for (char c : text) {
        // The newline test follows the '#' test and precedes the append, so the newline ending a
        // comment still separates steps, while a ';' inside the comment is dropped with it. "at 0
        // press 1 # a;b", a newline and "at 5 release" become "at 0 press 1 ;at 5 release".
        if (c == '#')
            comment = true;
        if (c == '\n')
            comment = false;
        if (!comment)
            cleaned += (c == '\n') ? ';' : c;
    }
    std::stringstream steps(cleaned);
    std::string piece;
    int number = 0;
    while (std::getline(steps, piece, ';')) {
        std::stringstream split(piece);
        std::vector<std::string> words;
        for (std::string w; split >> w;)
            words.push_back(w);
        // Blank pieces, as left by empty lines or a closing ';', are skipped before counting, so
        // the number in an error counts real steps in written order.
        if (words.empty())
            continue;
        ++number;
        ScriptStep step;
        std::string why;
        if (!parseStep(words, step, why)) {
            result.ok = false;
            result.error = "step " + std::to_string(number) + " (" + excerpt(piece) + "): " + why;
            result.steps.clear();
            return result;
        }
        result.steps.push_back(step);
    }
    // The sort must be stable, or a press and a release written for the same millisecond could
    // change places.
    std::stable_sort(result.steps.begin(), result.steps.end(),
        [](const ScriptStep &a, const ScriptStep &b) { return a.at < b.at; });
    return result;
}

bool applyToUnit(const ScriptStep &step, EmulatedUnit &unit)
{
    switch (step.action) {
    case ScriptStep::Action::Hold:
        // The count is capped at 1073741824 before the cast, so a larger number of polls still
        // fits an int.
        unit.holdKey(step.code, static_cast<int>(std::min<long long>(step.count, 1 << 30)));
        return true;
    case ScriptStep::Action::Press:
        unit.pressKey(step.code);
        return true;
    case ScriptStep::Action::Release:
        unit.releaseKey();
        return true;
    case ScriptStep::Action::Temp:
        unit.setTemperature(static_cast<int>(step.count), step.degrees);
        return true;
    case ScriptStep::Action::Silent:
        unit.setSilent(step.count != 0);
        return true;
    case ScriptStep::Action::Faults: {
        // Starts from the unit's present settings so that lateDelay, which a step cannot give,
        // keeps its value.
        EmulatedUnit::FaultConfig config = unit.faults();
        config.seed = static_cast<std::uint64_t>(step.count);
        config.lostAck = step.probabilities[0];
        config.lateAck = step.probabilities[1];
        config.wrongAck = step.probabilities[2];
        config.lostReplyByte = step.probabilities[3];
        // When the last two arguments are left out, these slots still hold their initial 0, so the
        // step turns incoming faults off rather than keeping the earlier ones.
        config.lostIncomingByte = step.probabilities[4];
        config.flippedIncomingByte = step.probabilities[5];
        unit.setFaults(config);
        return true;
    }
    // Tap and Type end here too, although they concern a key: the caller has to act on false for
    // them as well.
    default:
        return false;
    }
}
