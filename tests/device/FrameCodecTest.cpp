// Pure tests of the frame rules (checksum, frame building, acknowledgement reading) and of the
// picture packer. No I/O and nothing platform-specific, so the Windows build runs them too.
#include "FrameCodec.h"
#include "DisplayUnit.h"
#include "PicturePacker.h"
#include "Pictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Finishes a frame the way DisplayUnit::transact does: checksum stored after the count bytes.
Bytes finish(const std::uint8_t *frame, int count)
{
    // The frame handed in has no checksum yet, but its length byte already counts one. For 'C' the
    // three bytes 0x01, 0x04 and 0x43 come in, and their sum 0x48 becomes the fourth.
    Bytes bytes(frame, frame + count);
    bytes.push_back(frame_codec::checksum(frame, static_cast<std::size_t>(count)));
    return bytes;
}

// args holds only what follows the opcode, while expected is the whole frame including the
// checksum that finish appends.
struct FixedRow
{
    char opcode;
    Bytes args;
    Bytes expected;
};

TEST(FrameCodec, FixedFramesCarryLengthOpcodeArgumentsAndChecksum)
{
    // The second byte is the number of arguments plus 4, for the start byte, the length itself,
    // the opcode and the checksum, so 'b' with three arguments carries 0x07. The 'F' row also
    // overflows the sum: 0x01 + 0x05 + 0x46 + 0xFF is 0x14B, of which 0x4B is kept.
    const FixedRow rows[] = {
        { 'C', {}, { 0x01, 0x04, 0x43, 0x48 } },
        { 'i', {}, { 0x01, 0x04, 0x69, 0x6E } },
        { 'f', { 0x00 }, { 0x01, 0x05, 0x66, 0x00, 0x6C } },
        { 'Y', {}, { 0x01, 0x04, 0x59, 0x5E } },
        { 'B', { 39 }, { 0x01, 0x05, 0x42, 0x27, 0x6F } },
        { 'F', { 255 }, { 0x01, 0x05, 0x46, 0xFF, 0x4B } },
        { 'b', { 200, 3, 99 }, { 0x01, 0x07, 0x62, 0xC8, 0x03, 0x63, 0x98 } },
        { 'c', { 15, 106, 15 }, { 0x01, 0x07, 0x63, 0x0F, 0x6A, 0x0F, 0xF3 } },
        { 'z', { 15, 106, 7, 106, 1 }, { 0x01, 0x09, 0x7A, 0x0F, 0x6A, 0x07, 0x6A, 0x01, 0x6F } },
    };
    for (const FixedRow &row : rows) {
        std::uint8_t frame[DisplayUnit::FrameBufferSize];
        // For rows without arguments data() may be null, so the count of 0 has to keep buildFixed
        // from reading through it.
        const int count = frame_codec::buildFixed(
            frame, row.opcode, row.args.data(), static_cast<int>(row.args.size()));
        EXPECT_EQ(finish(frame, count), row.expected) << "opcode " << row.opcode;
    }
}

TEST(FrameCodec, ChecksumWrapsModulo256)
{
    // 255 + 255 + 3 is 513, which is 2 * 256 + 1 and leaves 0x01.
    const std::uint8_t bytes[] = { 0xFF, 0xFF, 0x03 };
    EXPECT_EQ(frame_codec::checksum(bytes, 3), 0x01);
    EXPECT_EQ(frame_codec::checksum(bytes, 0), 0x00);
}

// ack has no room for a terminator, so reading must stop after three bytes even when all of them
// are digits.
struct AckRow
{
    const char *label;
    std::uint8_t ack[3];
    std::uint8_t checksum;
    bool accepted;
};

TEST(FrameCodec, AcknowledgementReadsAsHexAndComparesLow8Bits)
{
    // The value is read as hexadecimal and cut to 8 bits: "148" is 0x148 and leaves 0x48, and
    // "-b8" is -184, which wraps to 72, again 0x48. Text without a digit must fail even against
    // checksum 0x00, as the rows for a lone sign and for zero bytes show; otherwise an empty
    // reading would pass as 0. "0x" followed by CR differs, because its leading 0 is a digit.
    const AckRow rows[] = {
        { "digits then CR", { '4', '8', '\r' }, 0x48, true },
        { "digits then any non-digit", { '4', '8', 'z' }, 0x48, true },
        { "lower case", { '6', 'e', '\r' }, 0x6E, true },
        { "upper case", { '6', 'E', '\r' }, 0x6E, true },
        { "leading zero", { '0', '4', '8' }, 0x48, true },
        { "only low 8 bits count", { '1', '4', '8' }, 0x48, true },
        { "leading space", { ' ', '4', '8' }, 0x48, true },
        { "leading tab", { '\t', '4', '8' }, 0x48, true },
        { "plus sign", { '+', '4', '8' }, 0x48, true },
        { "minus sign wraps", { '-', 'b', '8' }, 0x48, true },
        { "0x prefix", { '0', 'x', '4' }, 0x04, true },
        { "0X prefix", { '0', 'X', 'f' }, 0x0F, true },
        { "0x without digit reads as 0", { '0', 'x', '\r' }, 0x00, true },
        { "NUL ends the text", { '4', '\0', '8' }, 0x04, true },
        { "another number", { '4', '9', '\r' }, 0x48, false },
        { "digits split by NUL", { '4', '\0', '8' }, 0x48, false },
        { "digits split by space", { '4', ' ', '8' }, 0x48, false },
        { "three spaces", { ' ', ' ', ' ' }, 0x48, false },
        { "letters that are not digits", { 'x', 'y', 'z' }, 0x48, false },
        { "sign alone", { '-', '\r', '\r' }, 0x00, false },
        { "NUL first", { '\0', '4', '8' }, 0x48, false },
        { "zero bytes", { 0, 0, 0 }, 0x00, false },
    };
    for (const AckRow &row : rows)
        EXPECT_EQ(frame_codec::acknowledges(row.ack, row.checksum), row.accepted) << row.label;
}

TEST(FrameCodec, TextFrameHoldsFontRowColumnAndText)
{
    std::uint8_t frame[DisplayUnit::FrameBufferSize];
    // Length 0x0C is 12: six bytes before the text, five characters and the checksum.
    int count = frame_codec::buildText(frame, sizeof frame, "Mute ", 1, 3, 30);
    EXPECT_EQ(finish(frame, count),
        (Bytes { 0x01, 0x0C, 0x54, 0x01, 0x03, 0x1E, 0x4D, 0x75, 0x74, 0x65, 0x20, 0x3E }));

    // A null text must give the same frame as an empty one. The cast is needed because a bare
    // nullptr beside a string literal would leave the list without one common type.
    for (const char *empty : { "", static_cast<const char *>(nullptr) }) {
        count = frame_codec::buildText(frame, sizeof frame, empty, 2, 1, 7);
        ASSERT_EQ(count, 6);
        EXPECT_EQ(finish(frame, count), (Bytes { 0x01, 0x07, 0x54, 2, 1, 7, 0x66 }));
    }
}

TEST(FrameCodec, TextFrameFillsTheBufferAt89CharactersAndRefuses90)
{
    const std::string longest(DisplayUnit::MaxTextLength, 'a');
    std::uint8_t frame[DisplayUnit::FrameBufferSize];
    const int count = frame_codec::buildText(frame, sizeof frame, longest.c_str(), 0, 0, 0);
    // Six header bytes and 89 characters make 95, so the checksum takes the last of the 96 bytes,
    // and the length byte reads 0x60.
    EXPECT_EQ(count, DisplayUnit::FrameBufferSize - 1);
    EXPECT_EQ(frame[1], 0x60);

    // One character more would need a 97th byte: nothing is written at all.
    std::uint8_t guarded[DisplayUnit::FrameBufferSize + 1];
    // The fill pattern makes any write visible, including a header written before the length was
    // checked.
    std::memset(guarded, 0xAA, sizeof guarded);
    const std::string tooLong(DisplayUnit::MaxTextLength + 1, 'b');
    // The size passed is one less than the array, so the last byte lies outside the buffer
    // buildText knows of and would reveal an overrun.
    EXPECT_EQ(
        frame_codec::buildText(guarded, DisplayUnit::FrameBufferSize, tooLong.c_str(), 0, 0, 0), 0);
    for (std::uint8_t byte : guarded)
        ASSERT_EQ(byte, 0xAA);
}

// A blank drawing with the given dots set, in the packer's input form.
struct Drawing
{
    // The strings own the characters and rows only points into them. A copied Drawing would
    // therefore still point at the strings of its source, and a string that changes length needs
    // its row pointer set again.
    std::vector<std::string> lines;
    const char *rows[picture_packer::Rows];

    Drawing()
        : lines(picture_packer::Rows, std::string(picture_packer::Columns, '.'))
    {
        for (int y = 0; y < picture_packer::Rows; ++y)
            rows[y] = lines[y].c_str();
    }
    // Overwriting a character in place leaves the string's storage where it is, so rows stays
    // valid.
    void set(int column, int row) { lines[row][column] = '#'; }
};

// byte counts from the start of the whole picture, not of its block.
struct DotRow
{
    int column;
    int row;
    int byte;
    int bit;
};

TEST(PicturePacker, OneDotLandsInItsBlockByteAndBit)
{
    // The byte is block * 61 plus the column within the half, and the bit is row % 8, with bit 0
    // uppermost. Dot (70, 13) is in block 5 at column 70 - 61 = 9, so byte 314, and 13 % 8 gives
    // bit 5.
    const DotRow rows[] = {
        { 0, 0, 0, 0 }, // band 0, left half: block 0
        { 60, 7, 60, 7 }, // last column of the left half
        { 60, 8, 121, 0 }, // band 1, left half: block 1
        { 5, 31, 3 * 61 + 5, 7 }, // band 3, left half: block 3
        { 61, 0, 4 * 61, 0 }, // band 0, right half: block 4
        { 70, 13, 5 * 61 + 9, 5 }, // band 1, right half: block 5
        { 121, 31, 487, 7 }, // bottom right corner: last byte of block 7
    };
    for (const DotRow &r : rows) {
        Drawing drawing;
        drawing.set(r.column, r.row);
        const picture_packer::Picture picture = picture_packer::pack(drawing.rows);
        // Checking all bytes also catches a dot that shows up a second time elsewhere.
        for (int i = 0; i < picture_packer::PictureSize; ++i) {
            const int expected = i == r.byte ? 1 << r.bit : 0;
            ASSERT_EQ(picture[i], expected)
                << "dot (" << r.column << ", " << r.row << "), byte " << i;
        }
    }
}

TEST(PicturePacker, RejectsMisshapenDrawings)
{
    // The untouched drawing must pass first, or the refusals below would prove nothing.
    Drawing good;
    EXPECT_TRUE(picture_packer::isWellFormed(good.rows));

    Drawing shortRow;
    shortRow.lines[4].pop_back();
    shortRow.rows[4] = shortRow.lines[4].c_str();
    EXPECT_FALSE(picture_packer::isWellFormed(shortRow.rows));

    Drawing longRow;
    longRow.lines[31] += '.';
    // Appending may move the string to new storage and leave the old pointer dangling.
    longRow.rows[31] = longRow.lines[31].c_str();
    EXPECT_FALSE(picture_packer::isWellFormed(longRow.rows));

    Drawing strayCharacter;
    strayCharacter.lines[0][10] = 'x';
    EXPECT_FALSE(picture_packer::isWellFormed(strayCharacter.rows));
}

TEST(Pictures, BuiltInPicturesAreTwoDifferentDrawings)
{
    int tvDots = 0;
    int mediaDots = 0;
    for (int i = 0; i < DisplayUnit::PictureSize; ++i) {
        // This counts bytes with at least one dot, not single dots, which is enough to tell a
        // picture from a blank one.
        tvDots += tvPicture[i] != 0;
        mediaDots += mediaPlayerPicture[i] != 0;
    }
    EXPECT_GT(tvDots, 0);
    EXPECT_GT(mediaDots, 0);
    EXPECT_NE(std::memcmp(tvPicture, mediaPlayerPicture, DisplayUnit::PictureSize), 0);
}

} // namespace
