// The glyphs of the emulated display unit. One face is drawn here as text, seven rows of five
// columns per glyph ('#' set, '.' clear, rows separated by blanks; an eighth row is optional and
// used by the cedilla). Accented capitals and small letters are composed from a base letter and
// an accent mark (capitals squeezed to five rows to make room above them); the other Latin-1
// signs are drawn one by one. The bold face is derived from the drawn one. Every font keeps the
// eighth row blank for line spacing, because the screens stack texts on adjacent text rows (the
// clock's time over its date, the time of day over the stream line); so font 2 is the bold face
// and font 3 the regular one.
#include "Fonts.h"

namespace fonts {
namespace {

struct Drawn
{
    std::uint8_t code;
    const char *rows;
};

// clang-format off
const Drawn DrawnGlyphs[] = {
    {' ',  "..... ..... ..... ..... ..... ..... ....."},
    {'!',  "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#.."},
    {'"',  ".#.#. .#.#. ..... ..... ..... ..... ....."},
    {'#',  ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#."},
    {'$',  "..#.. .#### #.#.. .###. ..#.# ####. ..#.."},
    {'%',  "##... ##..# ...#. ..#.. .#... #..## ...##"},
    {'&',  ".##.. #..#. #.#.. .#... #.#.# #..#. .##.#"},
    {'\'', "..#.. ..#.. .#... ..... ..... ..... ....."},
    {'(',  "...#. ..#.. .#... .#... .#... ..#.. ...#."},
    {')',  ".#... ..#.. ...#. ...#. ...#. ..#.. .#..."},
    {'*',  "..... ..#.. #.#.# .###. #.#.# ..#.. ....."},
    {'+',  "..... ..#.. ..#.. ##### ..#.. ..#.. ....."},
    {',',  "..... ..... ..... ..... .##.. ..#.. .#..."},
    {'-',  "..... ..... ..... ##### ..... ..... ....."},
    {'.',  "..... ..... ..... ..... ..... .##.. .##.."},
    {'/',  "..... ....# ...#. ..#.. .#... #.... ....."},
    {'0',  ".###. #...# #..## #.#.# ##..# #...# .###."},
    {'1',  "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'2',  ".###. #...# ....# ...#. ..#.. .#... #####"},
    {'3',  "##### ...#. ..#.. ...#. ....# #...# .###."},
    {'4',  "...#. ..##. .#.#. #..#. ##### ...#. ...#."},
    {'5',  "##### #.... ####. ....# ....# #...# .###."},
    {'6',  "..##. .#... #.... ####. #...# #...# .###."},
    {'7',  "##### ....# ...#. ..#.. .#... .#... .#..."},
    {'8',  ".###. #...# #...# .###. #...# #...# .###."},
    {'9',  ".###. #...# #...# .#### ....# ...#. .##.."},
    {':',  "..... .##.. .##.. ..... .##.. .##.. ....."},
    {';',  "..... .##.. .##.. ..... .##.. ..#.. .#..."},
    {'<',  "...#. ..#.. .#... #.... .#... ..#.. ...#."},
    {'=',  "..... ..... ##### ..... ##### ..... ....."},
    {'>',  ".#... ..#.. ...#. ....# ...#. ..#.. .#..."},
    {'?',  ".###. #...# ....# ...#. ..#.. ..... ..#.."},
    {'@',  ".###. #...# ....# .##.# #.#.# #.#.# .###."},
    {'A',  ".###. #...# #...# #...# ##### #...# #...#"},
    {'B',  "####. #...# #...# ####. #...# #...# ####."},
    {'C',  ".###. #...# #.... #.... #.... #...# .###."},
    {'D',  "###.. #..#. #...# #...# #...# #..#. ###.."},
    {'E',  "##### #.... #.... ####. #.... #.... #####"},
    {'F',  "##### #.... #.... ####. #.... #.... #...."},
    {'G',  ".###. #...# #.... #.### #...# #...# .####"},
    {'H',  "#...# #...# #...# ##### #...# #...# #...#"},
    {'I',  ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'J',  "..### ...#. ...#. ...#. ...#. #..#. .##.."},
    {'K',  "#...# #..#. #.#.. ##... #.#.. #..#. #...#"},
    {'L',  "#.... #.... #.... #.... #.... #.... #####"},
    {'M',  "#...# ##.## #.#.# #.#.# #...# #...# #...#"},
    {'N',  "#...# #...# ##..# #.#.# #..## #...# #...#"},
    {'O',  ".###. #...# #...# #...# #...# #...# .###."},
    {'P',  "####. #...# #...# ####. #.... #.... #...."},
    {'Q',  ".###. #...# #...# #...# #.#.# #..#. .##.#"},
    {'R',  "####. #...# #...# ####. #.#.. #..#. #...#"},
    {'S',  ".#### #.... #.... .###. ....# ....# ####."},
    {'T',  "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},
    {'U',  "#...# #...# #...# #...# #...# #...# .###."},
    {'V',  "#...# #...# #...# #...# #...# .#.#. ..#.."},
    {'W',  "#...# #...# #...# #.#.# #.#.# #.#.# .#.#."},
    {'X',  "#...# #...# .#.#. ..#.. .#.#. #...# #...#"},
    {'Y',  "#...# #...# #...# .#.#. ..#.. ..#.. ..#.."},
    {'Z',  "##### ....# ...#. ..#.. .#... #.... #####"},
    {'[',  ".###. .#... .#... .#... .#... .#... .###."},
    {'\\', "..... #.... .#... ..#.. ...#. ....# ....."},
    {']',  ".###. ...#. ...#. ...#. ...#. ...#. .###."},
    {'^',  "..#.. .#.#. #...# ..... ..... ..... ....."},
    {'_',  "..... ..... ..... ..... ..... ..... #####"},
    {'`',  ".#... ..#.. ...#. ..... ..... ..... ....."},
    {'a',  "..... ..... .###. ....# .#### #...# .####"},
    {'b',  "#.... #.... #.##. ##..# #...# #...# ####."},
    {'c',  "..... ..... .###. #.... #.... #...# .###."},
    {'d',  "....# ....# .##.# #..## #...# #...# .####"},
    {'e',  "..... ..... .###. #...# ##### #.... .###."},
    {'f',  "..##. .#..# .#... ###.. .#... .#... .#..."},
    {'g',  "..... .#### #...# #...# .#### ....# .###."},
    {'h',  "#.... #.... #.##. ##..# #...# #...# #...#"},
    {'i',  "..#.. ..... .##.. ..#.. ..#.. ..#.. .###."},
    {'j',  "...#. ..... ..##. ...#. ...#. #..#. .##.."},
    {'k',  "#.... #.... #..#. #.#.. ##... #.#.. #..#."},
    {'l',  ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'m',  "..... ..... ##.#. #.#.# #.#.# #...# #...#"},
    {'n',  "..... ..... #.##. ##..# #...# #...# #...#"},
    {'o',  "..... ..... .###. #...# #...# #...# .###."},
    {'p',  "..... ..... ####. #...# ####. #.... #...."},
    {'q',  "..... ..... .##.# #..## .#### ....# ....#"},
    {'r',  "..... ..... #.##. ##..# #.... #.... #...."},
    {'s',  "..... ..... .###. #.... .###. ....# ####."},
    {'t',  ".#... .#... ###.. .#... .#... .#..# ..##."},
    {'u',  "..... ..... #...# #...# #...# #..## .##.#"},
    {'v',  "..... ..... #...# #...# #...# .#.#. ..#.."},
    {'w',  "..... ..... #...# #...# #.#.# #.#.# .#.#."},
    {'x',  "..... ..... #...# .#.#. ..#.. .#.#. #...#"},
    {'y',  "..... ..... #...# #...# .#### ....# .###."},
    {'z',  "..... ..... ##### ...#. ..#.. .#... #####"},
    {'{',  "...#. ..#.. ..#.. .#... ..#.. ..#.. ...#."},
    {'|',  "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},
    {'}',  ".#... ..#.. ..#.. ...#. ..#.. ..#.. .#..."},
    {'~',  "..... ..... .#... #.#.# ...#. ..... ....."},
    // Latin-1 signs
    {0xA0, "..... ..... ..... ..... ..... ..... ....."},
    {0xA1, "..#.. ..... ..#.. ..#.. ..#.. ..#.. ..#.."},
    {0xA2, "..#.. .###. #.#.. #.#.. #.#.# .###. ..#.."},
    {0xA3, "..##. .#..# .#... ###.. .#... .#..# #.##."},
    {0xA4, "..... #...# .###. .#.#. .###. #...# ....."},
    {0xA5, "#...# .#.#. ##### ..#.. ##### ..#.. ..#.."},
    {0xA6, "..#.. ..#.. ..#.. ..... ..#.. ..#.. ..#.."},
    {0xA7, ".###. #.... .##.. .#.#. ..##. ....# .###."},
    {0xA8, ".#.#. ..... ..... ..... ..... ..... ....."},
    {0xA9, ".###. #...# #.### #.#.# #.### #...# .###."},
    {0xAA, ".###. ....# .#### #...# .#### ..... #####"},
    {0xAB, "..... ..#.# .#.#. #.#.. .#.#. ..#.# ....."},
    {0xAC, "..... ..... ##### ....# ....# ..... ....."},
    {0xAD, "..... ..... ..... .###. ..... ..... ....."},
    {0xAE, ".###. #...# #.#.# #..## #.#.# #...# .###."},
    {0xAF, "##### ..... ..... ..... ..... ..... ....."},
    {0xB0, ".##.. #..#. #..#. .##.. ..... ..... ....."},
    {0xB1, "..#.. ..#.. ##### ..#.. ..#.. ..... #####"},
    {0xB2, ".##.. #..#. ..#.. .#... ####. ..... ....."},
    {0xB3, "###.. ...#. .##.. ...#. ###.. ..... ....."},
    {0xB4, "...#. ..#.. ..... ..... ..... ..... ....."},
    {0xB5, "..... ..... #...# #...# #..## ##.#. #...."},
    {0xB6, ".#### ###.# ###.# .##.# ..#.# ..#.# ..#.#"},
    {0xB7, "..... ..... ..... ..#.. ..... ..... ....."},
    {0xB8, "..... ..... ..... ..... ..... ..... ..#.. .##.."},
    {0xB9, ".#... ##... .#... .#... ###.. ..... ....."},
    {0xBA, ".###. #...# #...# .###. ..... ##### ....."},
    {0xBB, "..... #.#.. .#.#. ..#.# .#.#. #.#.. ....."},
    {0xBC, "#.... #...# #..#. ..#.. .#.#. #.##. ...#."},
    {0xBD, "#.... #...# #..#. ..#.. .#.## #...# ..##."},
    {0xBE, "##... .#..# ##.#. ..#.. .#.#. #.##. ...#."},
    {0xBF, "..#.. ..... ..#.. .#... #.... #...# .###."},
    {0xC5, "..#.. .#.#. ..#.. .#.#. #...# ##### #...#"},
    {0xC6, ".#### #.#.. #.#.. ####. #.#.. #.#.. #.###"},
    {0xD0, "###.. #..#. #...# ###.# #...# #..#. ###.."},
    {0xD7, "..... #...# .#.#. ..#.. .#.#. #...# ....."},
    {0xD8, ".###. #..## #.#.# #.#.# #.#.# ##..# .###."},
    {0xDE, "#.... ####. #...# #...# ####. #.... #...."},
    {0xDF, ".##.. #..#. #..#. #.#.. #..#. #...# #.##."},
    {0xE5, "..#.. .#.#. ..#.. ....# .#### #...# .####"},
    {0xE6, "..... ..... ##.#. ..#.# .#### #.#.. .#.##"},
    {0xF0, ".#.#. ..#.. .#.#. ....# .#### #...# .###."},
    {0xF7, "..... ..#.. ..... ##### ..... ..#.. ....."},
    {0xF8, "..... ..... .###. #..## #.#.# ##..# .###."},
    {0xFE, "..... #.... ####. #...# ####. #.... #...."},
};

// The marks placed over a letter: two rows over a small letter, one over a capital.
enum Accent { Grave, Acute, Circumflex, Tilde, Diaeresis, Cedilla };
const char *const SmallAccentRows[] = {
    ".#... ..#..", // grave
    "...#. ..#..", // acute
    "..#.. .#.#.", // circumflex
    ".##.# #.##.", // tilde
    ".#.#. .....", // diaeresis
    "",            // cedilla: drawn below, see compose()
};
const char *const CapitalAccentRows[] = {
    ".##..", // grave
    "..##.", // acute
    "..#..", // circumflex
    ".####", // tilde
    "##.##", // diaeresis
    "",
};

struct Composed
{
    std::uint8_t code;
    char base;
    Accent accent;
};

// 0xEC-0xEF use 'i' without its dot (rows 2-6 of 'i').
const Composed ComposedGlyphs[] = {
    {0xC0, 'A', Grave}, {0xC1, 'A', Acute}, {0xC2, 'A', Circumflex}, {0xC3, 'A', Tilde},
    {0xC4, 'A', Diaeresis}, {0xC7, 'C', Cedilla},
    {0xC8, 'E', Grave}, {0xC9, 'E', Acute}, {0xCA, 'E', Circumflex}, {0xCB, 'E', Diaeresis},
    {0xCC, 'I', Grave}, {0xCD, 'I', Acute}, {0xCE, 'I', Circumflex}, {0xCF, 'I', Diaeresis},
    {0xD1, 'N', Tilde},
    {0xD2, 'O', Grave}, {0xD3, 'O', Acute}, {0xD4, 'O', Circumflex}, {0xD5, 'O', Tilde},
    {0xD6, 'O', Diaeresis},
    {0xD9, 'U', Grave}, {0xDA, 'U', Acute}, {0xDB, 'U', Circumflex}, {0xDC, 'U', Diaeresis},
    {0xDD, 'Y', Acute},
    {0xE0, 'a', Grave}, {0xE1, 'a', Acute}, {0xE2, 'a', Circumflex}, {0xE3, 'a', Tilde},
    {0xE4, 'a', Diaeresis}, {0xE7, 'c', Cedilla},
    {0xE8, 'e', Grave}, {0xE9, 'e', Acute}, {0xEA, 'e', Circumflex}, {0xEB, 'e', Diaeresis},
    {0xEC, 'i', Grave}, {0xED, 'i', Acute}, {0xEE, 'i', Circumflex}, {0xEF, 'i', Diaeresis},
    {0xF1, 'n', Tilde},
    {0xF2, 'o', Grave}, {0xF3, 'o', Acute}, {0xF4, 'o', Circumflex}, {0xF5, 'o', Tilde},
    {0xF6, 'o', Diaeresis},
    {0xF9, 'u', Grave}, {0xFA, 'u', Acute}, {0xFB, 'u', Circumflex}, {0xFC, 'u', Diaeresis},
    {0xFD, 'y', Acute}, {0xFF, 'y', Diaeresis},
};
// clang-format on

// Parses "r0 r1 ..." into glyph rows; bit 5 is the leftmost column, bit 0 stays the gap.
Glyph parse(const char *rows)
{
    Glyph g {};
    int row = 0;
    int column = 0;
    for (const char *p = rows; *p && row < 8; ++p) {
        if (*p == ' ') {
            ++row;
            column = 0;
            continue;
        }
        if (*p == '#')
            g[row] |= static_cast<std::uint8_t>(0x20 >> column);
        ++column;
    }
    return g;
}

const Drawn *findDrawn(std::uint8_t code)
{
    for (const Drawn &d : DrawnGlyphs) {
        if (d.code == code)
            return &d;
    }
    return nullptr;
}

Glyph compose(const Composed &c)
{
    const Glyph base = parse(findDrawn(static_cast<std::uint8_t>(c.base))->rows);
    Glyph g {};
    if (c.accent == Cedilla) {
        g = base;
        g[7] = 0x08; // a hook under the middle column
        return g;
    }
    const bool capital = c.base >= 'A' && c.base <= 'Z';
    if (capital) {
        // Squeeze the seven rows into rows 1-6 by leaving out the first row that repeats the
        // one above it, so that bars and bowls survive.
        int dropped = 1;
        while (dropped < 6 && base[dropped] != base[dropped - 1])
            ++dropped;
        for (int from = 0, to = 1; from < 7; ++from) {
            if (from != dropped)
                g[to++] = base[from];
        }
        g[0] = parse(CapitalAccentRows[c.accent])[0];
        return g;
    }
    g = base;
    const Glyph mark = parse(SmallAccentRows[c.accent]);
    g[0] = mark[0]; // replaces the dot of 'i'; the other small letters are empty there
    g[1] = mark[1];
    return g;
}

Glyph build(std::uint8_t code)
{
    if (const Drawn *d = findDrawn(code))
        return parse(d->rows);
    for (const Composed &c : ComposedGlyphs) {
        if (c.code == code)
            return compose(c);
    }
    return Glyph {}; // control codes and 0x7F-0x9F: a blank cell
}

// Built once, on first use (thread-safe static initialisation).
const std::array<Glyph, 256> &regularTable()
{
    static const std::array<Glyph, 256> table = [] {
        std::array<Glyph, 256> t {};
        for (int code = 0; code < 256; ++code)
            t[code] = build(static_cast<std::uint8_t>(code));
        return t;
    }();
    return table;
}

Glyph regular(std::uint8_t code)
{
    return regularTable()[code];
}

Glyph plain(Glyph g)
{
    return g;
}

Glyph bold(Glyph g)
{
    for (std::uint8_t &row : g)
        row = static_cast<std::uint8_t>(row | (row >> 1));
    return g;
}

} // namespace

Glyph glyph(int font, std::uint8_t character)
{
    using Style = Glyph (*)(Glyph);
    static const Style Styles[] = { plain, bold, bold, plain };
    if (font < 0 || font > 3)
        return Glyph {};
    return Styles[font](regular(character));
}

} // namespace fonts
