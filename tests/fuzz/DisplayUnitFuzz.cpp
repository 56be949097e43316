// Fuzzing harness: DisplayUnit and FrameCodec reading the display unit's replies. The input is a
// conversation: for each request a selector byte (which request, how many attempts), a line byte
// (after how many reply bytes the line falls silent or is lost, whether writes are refused or
// trickle, whether the device is gone before the request) and an argument byte, then the request
// runs against FuzzPort, whose replies are the input's next bytes. Besides the sanitizers, every
// request is checked against what went over the line: each frame well formed with a right
// checksum, no more exchanges than attempts, no more bytes read than the reply has, a success
// only on an acknowledgement of the frame just sent, read values that are the bytes the unit
// sent or their defined failure values; a lost line moves no byte, says why, and reopens.
#include "DisplayUnit.h"
#include "FrameCodec.h"
#include "FuzzCheck.h"
#include "FuzzPort.h"
#include "Pictures.h"
#include "SerialPort.h"

#include <cstring>
#include <string>

namespace {

struct Request
{
    char opcode;
    int replyBytes; // after the three acknowledgement bytes
    int exchangesPerAttempt;
    bool takesText; // the argument is a length: that many text bytes follow it in the input
    // Runs the request; the reply value, where there is one, goes to value.
    bool (*run)(DisplayUnit &unit, std::uint8_t argument, const std::string &text, int attempts,
        std::int64_t &value);
};

// A text of up to length bytes (beyond MaxTextLength included), taken from the input; a NUL
// would end it early, so it becomes a blank.
std::string textFromInput(std::uint8_t length)
{
    std::string text;
    std::uint8_t byte = 0;
    while (text.size() < length && fuzz_port::take(byte))
        text.push_back(byte == 0 ? ' ' : static_cast<char>(byte));
    return text;
}

const Request Requests[] = {
    { 'C', 0, 1, false,
        [](DisplayUnit &u, std::uint8_t, const std::string &, int n, std::int64_t &) {
            return u.clearScreen(n);
        } },
    { 'i', 4, 1, false,
        [](DisplayUnit &u, std::uint8_t, const std::string &, int n, std::int64_t &v) {
            std::uint32_t key = 0;
            const bool ok = u.readKey(key, n);
            v = key;
            return ok;
        } },
    { 'f', 1, 1, false,
        [](DisplayUnit &u, std::uint8_t a, const std::string &, int n, std::int64_t &v) {
            std::int8_t temperature = 99;
            const bool ok = u.readTemperature(temperature, a, n);
            v = temperature;
            return ok;
        } },
    { 'T', 0, 1, true,
        [](DisplayUnit &u, std::uint8_t a, const std::string &text, int n, std::int64_t &) {
            return u.putText(text.c_str(), a & 3, a >> 6, a, n);
        } },
    { 'F', 0, 1, false,
        [](DisplayUnit &u, std::uint8_t a, const std::string &, int n, std::int64_t &) {
            return u.setLevel(a, n);
        } },
    { 'Y', 0, 1, false,
        [](DisplayUnit &u, std::uint8_t, const std::string &, int n, std::int64_t &) {
            return u.commandY(n);
        } },
    { 'B', 0, 1, false,
        [](DisplayUnit &u, std::uint8_t a, const std::string &, int n, std::int64_t &) {
            return u.commandB(a, n);
        } },
    { 'b', 0, 1, false,
        [](DisplayUnit &u, std::uint8_t a, const std::string &, int n, std::int64_t &) {
            return u.showVolume(a, 3, 99, n);
        } },
    { 'y', 0, 1, false,
        [](DisplayUnit &u, std::uint8_t a, const std::string &, int n, std::int64_t &) {
            return u.showProgress(a, 2, 70, n);
        } },
    { 'c', 0, 1, false,
        [](DisplayUnit &u, std::uint8_t a, const std::string &, int n, std::int64_t &) {
            return u.drawCircle(16, 60, a, n);
        } },
    { 'z', 0, 1, false,
        [](DisplayUnit &u, std::uint8_t a, const std::string &, int n, std::int64_t &) {
            return u.drawLine(16, 60, a >> 3, a, 1, n);
        } },
    { 'P', 0, 8, false,
        [](DisplayUnit &u, std::uint8_t a, const std::string &, int n, std::int64_t &) {
            return u.putPicture(a & 1 ? tvPicture : mediaPlayerPicture, n);
        } },
};
constexpr std::size_t RequestCount = sizeof(Requests) / sizeof(Requests[0]);

void checkFrame(const std::vector<std::uint8_t> &frame, char opcode)
{
    fuzzCheck(frame.size() >= 4, "a frame has start, length, opcode and checksum");
    fuzzCheck(frame[0] == frame_codec::StartByte, "a frame begins with its start byte");
    fuzzCheck(frame[1] == frame.size(), "the length byte counts the whole frame");
    fuzzCheck(frame[2] == static_cast<std::uint8_t>(opcode), "the frame carries its opcode");
    fuzzCheck(frame_codec::checksum(frame.data(), frame.size() - 1) == frame.back(),
        "the last byte is the checksum");
}

std::uint32_t bigEndian(const std::uint8_t *bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16
        | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

void checkRequest(const Request &request, const std::string &text, int attempts, bool refused,
    bool lostBefore, bool ok, std::int64_t value)
{
    const std::size_t count = fuzz_port::exchangeCount();
    if (request.opcode == 'i')
        fuzzCheck(ok || value == DisplayUnit::NoKey, "a failed key request gives no key");
    if (request.opcode == 'f')
        fuzzCheck(ok || value == 0, "a failed temperature request gives 0");
    if (lostBefore) {
        fuzzCheck(!ok && count == 0, "a lost line moves no byte");
        return;
    }
    if (text.size() > std::size_t(DisplayUnit::MaxTextLength)) {
        fuzzCheck(!ok && count == 0, "a text too long is refused unsent");
        return;
    }
    fuzzCheck(count > 0, "a request makes at least one exchange");
    fuzzCheck(count <= std::size_t(attempts * request.exchangesPerAttempt),
        "no more exchanges than attempts");
    for (std::size_t i = 0; i < count; ++i) {
        const fuzz_port::Exchange &exchange = fuzz_port::exchange(i);
        fuzzCheck(exchange.read.size() <= std::size_t(3 + request.replyBytes),
            "no more bytes read than an acknowledgement and its reply");
        if (!refused)
            checkFrame(exchange.written, request.opcode);
    }
    const fuzz_port::Exchange &last = fuzz_port::exchange(count - 1);
    if (ok && request.exchangesPerAttempt == 1) {
        fuzzCheck(last.read.size() == std::size_t(3 + request.replyBytes),
            "a success read the whole acknowledgement and reply");
        if (!refused)
            fuzzCheck(frame_codec::acknowledges(last.read.data(), last.written.back()),
                "a success was acknowledged with the frame's checksum");
    }
    if (ok && request.opcode == 'i')
        fuzzCheck(value == bigEndian(last.read.data() + 3), "the key code is the four reply bytes");
    if (ok && request.opcode == 'f')
        fuzzCheck(
            value == static_cast<std::int8_t>(last.read[3]), "the temperature is the reply byte");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz_port::load(data, size);
    SerialPort port;
    fuzzCheck(port.open(fuzz_port::PortName, 57600, true, 100) == 1, "the fuzz port opens");
    DisplayUnit unit(port); // clears the LCD, reading its acknowledgement from the input
    fuzz_port::clearExchanges();

    std::uint8_t selector = 0;
    std::uint8_t lineByte = 0;
    std::uint8_t argument = 0;
    while (fuzz_port::take(selector) && fuzz_port::take(lineByte) && fuzz_port::take(argument)) {
        const Request &request = Requests[(selector & 0x0F) % RequestCount];
        const int attempts = 1 + ((selector >> 4) & 3);
        const std::string text = request.takesText ? textFromInput(argument % 100) : std::string();
        fuzz_port::LineSetting line;
        const int troubleAfter = lineByte & 3; // 3: no trouble
        line.replyBytes = troubleAfter == 3 ? -1 : troubleAfter * 3;
        line.lost = lineByte & 4;
        line.refuseWrites = lineByte & 8;
        line.gone = lineByte & 16;
        line.trickle = lineByte & 32;
        fuzz_port::setLine(line);
        const bool lostBefore = port.lineLost();
        fuzzCheck(lostBefore == line.gone, "the port's own check finds a device that is gone");

        std::int64_t value = 0;
        const bool ok = request.run(unit, argument, text, attempts, value);
        fuzz_port::setLine(fuzz_port::LineSetting());
        checkRequest(request, text, attempts, line.refuseWrites, lostBefore, ok, value);
        fuzz_port::clearExchanges();

        // What the loop does with a lost line: the reason is there, and the port opens again.
        if (port.lineLost()) {
            fuzzCheck(!port.errorText().empty(), "a lost line says why");
            fuzzCheck(port.reopen() == 1 && !port.lineLost(), "the port reopens");
        }
    }
    return 0;
}
