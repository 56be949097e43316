// KeyMap: what each remote or panel key code does, as one table of rows. A row gives, for each
// group of modes, what the key does (a loop action, or a player action by meaning and the player
// it goes to) and the five-character label written on the LCD, the mode a mode key asks for,
// whether the key repeats while held, and its name and keypad group (the emulator's keypad is
// made from the same rows). The lookup and the level arithmetic are pure functions; the loop's
// key poll performs what they return. Standard library only.
#pragma once

#include "Mode.h"
#include "Player.h"

#include <cstdint>

// What a key does, in one word; PlayerCommand sends a player action to one of the players.
enum class KeyAction : std::uint8_t {
    Nothing,
    RequestMode,
    ToggleVisibility,
    LevelToggle,
    LevelUp,
    LevelDown,
    PlayerCommand,
};

struct KeyDeed
{
    KeyAction action = KeyAction::Nothing;
    PlayerRole target = PlayerRole::Music; // for PlayerCommand
    PlayerAction command = PlayerAction::PlayPause; // for PlayerCommand
};

constexpr bool operator==(const KeyDeed &a, const KeyDeed &b)
{
    return a.action == b.action
        && (a.action != KeyAction::PlayerCommand
            || (a.target == b.target && a.command == b.command));
}

constexpr KeyDeed doing(KeyAction action)
{
    return { action, PlayerRole::Music, PlayerAction::PlayPause };
}
constexpr KeyDeed music(PlayerAction command)
{
    return { KeyAction::PlayerCommand, PlayerRole::Music, command };
}
constexpr KeyDeed mediaPlayer(PlayerAction command)
{
    return { KeyAction::PlayerCommand, PlayerRole::MediaPlayer, command };
}
constexpr KeyDeed tv(PlayerAction command)
{
    return { KeyAction::PlayerCommand, PlayerRole::Tv, command };
}

// The groups of modes a key can act differently in.
enum KeyModeGroup { InTv, InMediaPlayer, InWinamp, InClocks, InOtherModes, KeyModeGroups };

// What a key does in one group of modes; label is nullptr when nothing is written.
struct KeyCell
{
    KeyDeed deed;
    const char *label;
};

struct KeyRow
{
    std::uint32_t code;
    KeyCell cells[KeyModeGroups];
    Mode requestedMode; // for KeyAction::RequestMode; NoMode otherwise
    bool repeating;
    // What the key does, in a few words (the emulator's keypad shows it), and its keypad group.
    const char *name;
    const char *group;
};

// Labels go to font 1, text row 3, dot column 30 (the place "Err. " also uses).
constexpr int LabelFont = 1;
constexpr int LabelRow = 3;
constexpr int LabelColumn = 30;

KeyModeGroup keyModeGroup(Mode mode);
// The table's own row of code, or nullptr: a code without a row has no action and counts as
// repeating. The key poll searches a KeyLookup, which adds the codes PELOX.INI gives to rows.
const KeyRow *findKeyRow(std::uint32_t code);
const KeyCell &keyCellFor(const KeyRow &row, Mode currentMode);
// The rows of the 0x888888xx group (the unit's own keys) are confirmed to the unit with 'Y' before
// the wait for silence.
constexpr bool confirmedWithY(std::uint32_t code)
{
    return (code & 0x88888800u) == 0x88888800u;
}

// The three level keys: toggle between 16 and 255, and steps of 16 kept within 0-255.
std::uint8_t levelToggled(std::uint8_t level);
std::uint8_t levelRaised(std::uint8_t level);
std::uint8_t levelLowered(std::uint8_t level);

// All rows, for the tests that walk the table.
const KeyRow *keyRowsBegin();
const KeyRow *keyRowsEnd();
