// KeyLookup: the structure the key poll searches for a code's row, built once from the key table
// and the aliases of PELOX.INI. Every code, the table's and the aliases', is one entry of a sorted
// array, so an alias is found exactly as a table code is: one binary search, no text in sight. An
// alias that names a code of the table takes that code over; the table's other codes keep their
// rows.
#pragma once

#include "KeyAliases.h"
#include "KeyMap.h"

#include <cstdint>
#include <utility>
#include <vector>

class KeyLookup
{
public:
    // The key table alone.
    KeyLookup();
    // The key table and aliases (as parseKeyAliases gives them: one row per code, every row a row
    // of the table; an alias to a code without a row is left out).
    explicit KeyLookup(const std::vector<KeyAlias> &aliases);

    // The row code acts as, or nullptr when it has none.
    const KeyRow *find(std::uint32_t code) const;

private:
    std::vector<std::pair<std::uint32_t, const KeyRow *>> m_entries; // sorted by code
};
