// MachinePorts: the order of the list, shared by both platforms' lists.
#include "MachinePorts.h"

#include <algorithm>

namespace {
// A name split before its trailing digits.
struct Split
{
    QString stem;
    qulonglong number = 0;
    qsizetype digits = 0;
};

Split split(const QString &name)
{
    qsizetype start = name.size();
    while (start > 0 && name[start - 1].isDigit())
        --start;
    Split parts { name.left(start), 0, name.size() - start };
    if (parts.digits > 0)
        parts.number = name.mid(start, 18).toULongLong();
    return parts;
}
} // namespace

void sortByNumber(QStringList &names)
{
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const Split x = split(a), y = split(b);
        if (x.stem != y.stem)
            return x.stem < y.stem;
        if (x.number != y.number)
            return x.number < y.number;
        return a < b;
    });
}
