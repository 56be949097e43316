// DisplayUnit: the display unit's request/acknowledge protocol over a SerialPort. Every request is
// one frame (0x01, length, opcode, arguments, checksum) answered by three acknowledgement bytes
// that read as the checksum in hexadecimal text; 'i' and 'f' are followed by reply bytes. Each
// operation is withRetries around one attempt of its own exchange. Binding a unit to a port clears
// the LCD. The frame checks are small pure functions (FrameCodec.h) that tests call directly.
#pragma once

#include <chrono>
#include <cstdint>

class SerialPort;

class DisplayUnit
{
public:
    static constexpr int FrameBufferSize = 96;
    static constexpr int MaxTextLength = FrameBufferSize - 7; // 6 header bytes + text + checksum
    static constexpr int PictureBlockSize = 61;
    static constexpr int PictureSize = 8 * PictureBlockSize; // 488
    static constexpr std::uint32_t NoKey = 0xFFFFFFFFu;

    // Binds to the port (not owned) and sends clearScreen with 7 attempts, result ignored.
    explicit DisplayUnit(SerialPort &port);
    // Binds to the port without a word to the unit: for asking a port that may hold another
    // device whether a display unit answers there.
    enum class Quiet { Binding };
    DisplayUnit(SerialPort &port, Quiet);

    bool clearScreen(int attempts);
    bool readKey(std::uint32_t &keyCode, int attempts);
    bool readTemperature(std::int8_t &temperature, int sensor, int attempts);

    // Text of at most MaxTextLength Latin-1 characters (nullptr counts as empty). A longer text is
    // refused: nothing is sent and the result is false.
    bool putText(const char *text, int font, int row, int column, int attempts);
    bool setLevel(int level, int attempts);
    bool commandY(int attempts);
    bool commandB(int value, int attempts);
    bool showVolume(int value, int row, int column, int attempts);
    bool showProgress(int value, int row, int column, int attempts);
    bool drawCircle(int row, int column, int radius, int attempts);
    bool drawLine(int fromRow, int fromColumn, int toRow, int toColumn, int colour, int attempts);
    // Exactly one exchange, not retried on its own.
    bool putPictureBlock(const std::uint8_t *data, int index);
    // Eight blocks in the order 0, 2, 4, 6, 1, 3, 5, 7, each under withRetries of its own;
    // succeeds when all eight were acknowledged.
    bool putPicture(const std::uint8_t *picture, int attempts);

    // One exchange: stores the checksum after the first count bytes, purges, writes count + 1
    // bytes, reads and checks the acknowledgement. Holds the port's lock throughout. A count of
    // 255 (a 256-byte frame, too long for the line) is refused: false, nothing sent.
    bool transact(std::uint8_t *frame, std::uint8_t count);

    // Makes up to attempts attempts, pausing 3 ms after each failed one (the last included) and
    // none after a success; returns the last attempt's result.
    template<typename Attempt> static bool withRetries(int attempts, Attempt &&attempt)
    {
        bool ok = false;
        int made = 0;
        do {
            ok = attempt();
            ++made;
            if (!ok)
                pauseAfterFailedAttempt();
        } while (!ok && made < attempts);
        return ok;
    }

    static constexpr std::chrono::milliseconds RetryPause { 3 };
    // Sleeps RetryPause (RetryPause.cpp).
    static void pauseAfterFailedAttempt();

private:
    // Builds a fixed-argument frame (0x01, length, opcode, args) and runs it under withRetries.
    bool sendFixed(char opcode, const std::uint8_t *args, int argCount, int attempts);

    SerialPort &m_port;
};
