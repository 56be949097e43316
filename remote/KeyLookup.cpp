// KeyLookup: the merge of the key table and the aliases into one sorted array.
#include "KeyLookup.h"

#include <algorithm>
#include <map>

KeyLookup::KeyLookup()
    : KeyLookup(std::vector<KeyAlias> {})
{
}

KeyLookup::KeyLookup(const std::vector<KeyAlias> &aliases)
{
    // The map keeps one row per code, in ascending order, which the binary search in find relies
    // on.
    std::map<std::uint32_t, const KeyRow *> rows;
    for (const KeyRow *row = keyRowsBegin(); row != keyRowsEnd(); ++row)
        rows[row->code] = row;
    // Aliases come after the table so that their assignment overwrites a table code's row.
    for (const KeyAlias &alias : aliases)
        if (const KeyRow *row = findKeyRow(alias.rowCode))
            rows[alias.code] = row;
    m_entries.assign(rows.begin(), rows.end());
}

const KeyRow *KeyLookup::find(std::uint32_t code) const
{
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), code,
        [](const auto &entry, std::uint32_t wanted) { return entry.first < wanted; });
    // lower_bound may stop at a larger code, so equality is checked too.
    return at != m_entries.end() && at->first == code ? at->second : nullptr;
}
