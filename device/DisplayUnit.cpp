// DisplayUnit: every request the application makes of the display unit. Each operation builds
// its frame in a 96-byte buffer on the stack (FrameCodec), and each attempt holds the port's
// lock from the purge to its last acknowledgement or reply byte, so two threads' exchanges never
// mix; the pause between attempts is taken without the lock.
#include "DisplayUnit.h"

#include "FrameCodec.h"
#include "SerialPort.h"

#include <mutex>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

std::uint8_t low8(int value)
{
    return static_cast<std::uint8_t>(value);
}

// Picture blocks go out as all left halves top to bottom (indices 0, 2, 4, 6), then all right
// halves (1, 3, 5, 7); stored block k is sent with PictureBlockIndex[k].
constexpr int PictureBlockIndex[8] = { 0, 2, 4, 6, 1, 3, 5, 7 };

} // namespace

DisplayUnit::DisplayUnit(SerialPort &port)
    : m_port(port)
{
    clearScreen(7);
}

DisplayUnit::DisplayUnit(SerialPort &port, Quiet)
    : m_port(port)
{
}

bool DisplayUnit::transact(std::uint8_t *frame, std::uint8_t count)
{
    // The whole frame's length travels as one byte, so 254 bytes before the checksum is the most.
    if (count == 255)
        return false;
    frame[count] = frame_codec::checksum(frame, count);

    Lock lock(m_port.exchangeLock());
    m_port.purge();
    m_port.write(frame, static_cast<std::uint8_t>(count + 1));
    std::uint8_t ack[3];
    for (std::uint8_t &byte : ack) {
        byte = m_port.readByte();
        if (m_port.failureCount() != 0) {
            m_port.clearFailures();
            m_port.noteUnanswered();
            return false;
        }
    }
    const bool acknowledged = frame_codec::acknowledges(ack, frame[count]);
    if (acknowledged)
        m_port.noteAnswer();
    else
        m_port.noteUnanswered();
    return acknowledged;
}

bool DisplayUnit::sendFixed(char opcode, const std::uint8_t *args, int argCount, int attempts)
{
    std::uint8_t frame[FrameBufferSize];
    const int count = frame_codec::buildFixed(frame, opcode, args, argCount);
    return withRetries(attempts, [&] { return transact(frame, low8(count)); });
}

bool DisplayUnit::clearScreen(int attempts)
{
    return sendFixed('C', nullptr, 0, attempts);
}

bool DisplayUnit::readKey(std::uint32_t &keyCode, int attempts)
{
    std::uint8_t frame[FrameBufferSize];
    const int count = frame_codec::buildFixed(frame, 'i', nullptr, 0);
    return withRetries(attempts, [&] {
        keyCode = NoKey;
        Lock lock(m_port.exchangeLock());
        if (!transact(frame, low8(count)))
            return false;
        std::uint32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            code = (code << 8) | m_port.readByte();
            if (m_port.failureCount() != 0)
                return false; // the next exchange's purge clears the count
        }
        keyCode = code;
        return true;
    });
}

bool DisplayUnit::readTemperature(std::int8_t &temperature, int sensor, int attempts)
{
    std::uint8_t frame[FrameBufferSize];
    const std::uint8_t args[1] = { low8(sensor & 0x07) };
    const int count = frame_codec::buildFixed(frame, 'f', args, 1);
    std::uint8_t reply = 0;
    const bool ok = withRetries(attempts, [&] {
        Lock lock(m_port.exchangeLock());
        if (!transact(frame, low8(count)))
            return false;
        reply = m_port.readByte();
        return m_port.failureCount() == 0;
    });
    temperature = ok ? static_cast<std::int8_t>(reply) : 0;
    return ok;
}

bool DisplayUnit::putText(const char *text, int font, int row, int column, int attempts)
{
    std::uint8_t frame[FrameBufferSize];
    const int count = frame_codec::buildText(frame, FrameBufferSize, text, font, row, column);
    if (count == 0)
        return false; // longer than MaxTextLength: refused, nothing sent
    return withRetries(attempts, [&] { return transact(frame, low8(count)); });
}

bool DisplayUnit::setLevel(int level, int attempts)
{
    const std::uint8_t args[] = { low8(level) };
    return sendFixed('F', args, 1, attempts);
}

bool DisplayUnit::commandY(int attempts)
{
    return sendFixed('Y', nullptr, 0, attempts);
}

bool DisplayUnit::commandB(int value, int attempts)
{
    const std::uint8_t args[] = { low8(value) };
    return sendFixed('B', args, 1, attempts);
}

bool DisplayUnit::showVolume(int value, int row, int column, int attempts)
{
    const std::uint8_t args[] = { low8(value), low8(row), low8(column) };
    return sendFixed('b', args, 3, attempts);
}

bool DisplayUnit::showProgress(int value, int row, int column, int attempts)
{
    const std::uint8_t args[] = { low8(value), low8(row), low8(column) };
    return sendFixed('y', args, 3, attempts);
}

bool DisplayUnit::drawCircle(int row, int column, int radius, int attempts)
{
    const std::uint8_t args[] = { low8(row), low8(column), low8(radius) };
    return sendFixed('c', args, 3, attempts);
}

bool DisplayUnit::drawLine(
    int fromRow, int fromColumn, int toRow, int toColumn, int colour, int attempts)
{
    const std::uint8_t args[]
        = { low8(fromRow), low8(fromColumn), low8(toRow), low8(toColumn), low8(colour) };
    return sendFixed('z', args, 5, attempts);
}

bool DisplayUnit::putPictureBlock(const std::uint8_t *data, int index)
{
    std::uint8_t frame[FrameBufferSize];
    std::uint8_t args[1 + PictureBlockSize];
    args[0] = low8(index);
    for (int i = 0; i < PictureBlockSize; ++i)
        args[1 + i] = data[i];
    const int count = frame_codec::buildFixed(frame, 'P', args, 1 + PictureBlockSize);
    return transact(frame, low8(count));
}

bool DisplayUnit::putPicture(const std::uint8_t *picture, int attempts)
{
    // Each block is sent again on its own until it is acknowledged, so a block lost on the line
    // cannot leave part of the picture undrawn while the rest counts as shown. The blocks after a
    // failed one are still sent: whatever arrives is drawn.
    bool all = true;
    for (int k = 0; k < 8; ++k) {
        const std::uint8_t *block = picture + k * PictureBlockSize;
        all = withRetries(attempts, [&] { return putPictureBlock(block, PictureBlockIndex[k]); })
            && all;
    }
    return all;
}
