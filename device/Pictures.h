// The two built-in 488-byte pictures: an emblem for the TV mode and one for the Media Player
// mode, in the display unit's picture layout (eight 61-byte blocks, one bit per dot, bit 0 the top
// dot of its column). They are drawn as ASCII art in Pictures.cpp and packed by the compiler.
#pragma once

#include <cstdint>

extern const std::uint8_t *const tvPicture;
extern const std::uint8_t *const mediaPlayerPicture;
