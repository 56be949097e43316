// The [Keys] aliases as pure functions: codes in the file's notation, the entries that are left out
// (each with its line and reason) while the rest applies, and the lookup that merges the aliases
// into the key table.
#include "KeyAliases.h"
#include "KeyLookup.h"
#include "KeyMap.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(KeyAliases, CodesAreHexadecimalWithOrWithout0xInAnyCase)
{
    struct Case
    {
        const char *text;
        std::optional<std::uint32_t> code;
    };
    const Case cases[] = {
        { "0x02730C00", 0x02730C00u }, { "02730c00", 0x02730C00u }, { "0X800f0420", 0x800F0420u },
        { "  1f ", 0x1Fu }, { "0", 0u }, { "FFFFFFFF", 0xFFFFFFFFu }, { "", std::nullopt },
        { "0x", std::nullopt }, { "zz", std::nullopt },
        { "0x123456789", std::nullopt }, // more than 32 bits
        { "12 34", std::nullopt }, { "-1", std::nullopt }, { "+1f", std::nullopt },
        { "0x0x1", std::nullopt }, { "1F h", std::nullopt },
        { "\xd9\xa3", std::nullopt }, // an Arabic-Indic digit three: a digit, but not hexadecimal
        { "\xc5\x81", std::nullopt }, // U+0141: its low byte is an 'A', but it is not Latin-1
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseKeyCode(QString::fromUtf8(c.text)), c.code) << '"' << c.text << '"';
}

TEST(KeyAliases, BadEntriesAreLeftOutWithTheirLineAndReasonAndTheRestApplies)
{
    const std::vector<KeySettingLine> section = {
        { 2, "0x02730C00", "0x800F0420, 0x800f8420" },
        { 3, "0x12345678", "0x800F0001" },
        { 4, "next", "0x800F0002" },
        { 5, "0x88888802", "0x800F0003" }, // the panel code without a row
        { 6, "0xFFFFFFFF", "0x800F0004" },
        { 7, "027c0000", "0x800F0005, zz, 0x1FFFFFFFF, 0x800F0006," },
        { 8, "0x02720000", "0xFFFFFFFF" },
        { 9, "0x02730200", "0x800F0420" },
        { 10, "0x02018000", "0x02018000" },
        { 11, "0x03000000", "" },
        { 12, "0x02730C00", "0x800F0420" }, // the same code for the same row again
        { 13, "0x02730C00", "0x027C0000" }, // a code of the table, taken over
        { 14, "0x03900000", "0x027C0000" },
    };
    const KeyAliases parsed = parseKeyAliases(section);

    const std::vector<KeyAlias> aliases = {
        { 0x800F0420, 0x02730C00 },
        { 0x800F8420, 0x02730C00 },
        { 0x800F0005, 0x027C0000 },
        { 0x800F0006, 0x027C0000 },
        { 0x027C0000, 0x02730C00 },
    };
    EXPECT_EQ(parsed.aliases, aliases);

    struct Problem
    {
        int line;
        const char *reason;
    };
    const Problem problems[] = {
        { 3, "\"0x12345678\" is not a code of the key table; line ignored" },
        { 4, "\"next\" is not a code of the key table; line ignored" },
        { 5, "\"0x88888802\" is not a code of the key table; line ignored" },
        { 6, "\"0xFFFFFFFF\" is not a code of the key table; line ignored" },
        { 7, "\"zz\" is not a 32-bit hexadecimal code; ignored" },
        { 7, "\"0x1FFFFFFFF\" is not a 32-bit hexadecimal code; ignored" },
        { 7, "\"\" is not a 32-bit hexadecimal code; ignored" },
        { 8, "0xFFFFFFFF means no key and cannot be given to a row; ignored" },
        { 9, "0x800F0420 is already given to 0x02730C00 on line 2; ignored" },
        { 10, "0x02018000 is mapped to itself; ignored" },
        { 11, "no code given for 0x03000000; line ignored" },
        { 14, "0x027C0000 is already given to 0x02730C00 on line 13; ignored" },
    };
    ASSERT_EQ(parsed.problems.size(), std::size(problems));
    for (std::size_t i = 0; i < std::size(problems); ++i) {
        EXPECT_EQ(parsed.problems[i].line, problems[i].line) << i;
        EXPECT_EQ(parsed.problems[i].reason.toStdString(), problems[i].reason) << i;
    }
}

TEST(KeyLookup, AnAliasIsFoundAsItsRowAndTheTableKeepsTheOtherCodes)
{
    const KeyLookup lookup({ { 0x800F0420, 0x02730C00 }, { 0x800F0401, 0x02018000 },
        { 0x027C0000, 0x02730C00 }, { 0x800F0499, 0x12345678 } });

    EXPECT_EQ(lookup.find(0x800F0420), findKeyRow(0x02730C00));
    EXPECT_EQ(lookup.find(0x800F0401), findKeyRow(0x02018000));
    // The table's previous-track code now acts as next; nothing else acts as previous.
    EXPECT_EQ(lookup.find(0x027C0000), findKeyRow(0x02730C00));
    // An alias to a code without a row is no alias; unknown codes and no key stay without a row.
    for (std::uint32_t code : { 0x800F0499u, 0x12345678u, 0x88888802u, 0xFFFFFFFFu })
        EXPECT_EQ(lookup.find(code), nullptr) << std::hex << code;
    // Every other code of the table keeps its row.
    for (const KeyRow *row = keyRowsBegin(); row != keyRowsEnd(); ++row) {
        const KeyRow *expected = row->code == 0x027C0000 ? findKeyRow(0x02730C00) : row;
        EXPECT_EQ(lookup.find(row->code), expected) << std::hex << row->code;
    }
}

TEST(KeyLookup, WithoutAliasesItIsTheKeyTable)
{
    const KeyLookup lookup;
    for (const KeyRow *row = keyRowsBegin(); row != keyRowsEnd(); ++row)
        EXPECT_EQ(lookup.find(row->code), row) << std::hex << row->code;
    for (std::uint32_t code : { 0u, 0x01FFFFFFu, 0x02730C01u, 0x88888802u, 0xFFFFFFFFu })
        EXPECT_EQ(lookup.find(code), nullptr) << std::hex << code;
}

} // namespace
