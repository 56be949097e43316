// The four 16 x 16 button icons of the main window form, in XPM form: a black symbol on a white
// disc in a magenta square. 'a' is black, '.' magenta, '#' white; one character per pixel.
#pragma once

namespace maindialogIcons {

// Previous: a bar in columns 3-4 with a left-pointing triangle beside it.
static const char *const previous_data[] = {
    "16 16 3 1",
    "a c #000000",
    ". c #ff00ff",
    "# c #ffffff",
    ".....######.....",
    "...##########...",
    "..########aa##..",
    ".##aa####aaa###.",
    ".##aa###aaaa###.",
    "###aa##aaaaa####",
    "###aa#aaaaaa####",
    "###aaaaaaaaa####",
    "###aaaaaaaaa####",
    "###aa#aaaaaa####",
    "###aa##aaaaa####",
    ".##aa###aaaa###.",
    ".##aa####aaa###.",
    "..########aa##..",
    "...##########...",
    ".....######.....",
};

// Next: the mirror image of previous.
static const char *const next_data[] = {
    "16 16 3 1",
    "a c #000000",
    ". c #ff00ff",
    "# c #ffffff",
    ".....######.....",
    "...##########...",
    "..##aa########..",
    ".###aaa####aa##.",
    ".###aaaa###aa##.",
    "####aaaaa##aa###",
    "####aaaaaa#aa###",
    "####aaaaaaaaa###",
    "####aaaaaaaaa###",
    "####aaaaaa#aa###",
    "####aaaaa##aa###",
    ".###aaaa###aa##.",
    ".###aaa####aa##.",
    "..##aa########..",
    "...##########...",
    ".....######.....",
};

// Stop: an 8 x 8 black square in rows and columns 4-11.
static const char *const stop_data[] = {
    "16 16 3 1",
    "a c #000000",
    ". c #ff00ff",
    "# c #ffffff",
    ".....######.....",
    "...##########...",
    "..############..",
    ".##############.",
    ".###aaaaaaaa###.",
    "####aaaaaaaa####",
    "####aaaaaaaa####",
    "####aaaaaaaa####",
    "####aaaaaaaa####",
    "####aaaaaaaa####",
    "####aaaaaaaa####",
    ".###aaaaaaaa###.",
    ".##############.",
    "..############..",
    "...##########...",
    ".....######.....",
};

// Play/pause: a right-pointing triangle in columns 1-7, then bars in columns 10-11 and 13-14.
// Row 11 ends in white where row 4 ends in magenta; the drawing has always been so.
static const char *const playPause_data[] = {
    "16 16 3 1",
    "a c #000000",
    ". c #ff00ff",
    "# c #ffffff",
    ".....######.....",
    "...##########...",
    ".aa#######aa#aa.",
    ".aaa######aa#aa.",
    ".aaaa#####aa#aa.",
    "#aaaaa####aa#aa#",
    "#aaaaaa###aa#aa#",
    "#aaaaaaa##aa#aa#",
    "#aaaaaaa##aa#aa#",
    "#aaaaaa###aa#aa#",
    "#aaaaa####aa#aa#",
    ".aaaa#####aa#aa#",
    ".aaa######aa#aa.",
    ".aa#######aa#aa.",
    "...##########...",
    ".....######.....",
};

} // namespace maindialogIcons
