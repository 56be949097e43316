// The choice of the followed player (see PlayerChoice.h).
#include "PlayerChoice.h"

#include <algorithm>
#include <tuple>

PlayerHandle choosePlayer(const std::vector<MprisMirror::Summary> &players, const QString &wanted)
{
    if (!wanted.isEmpty()) {
        const QString name = QLatin1String(MprisBus::BusNamePrefix) + wanted;
        for (const MprisMirror::Summary &p : players) {
            if (p.busName == name || p.busName.startsWith(name + QLatin1Char('.')))
                return p.handle;
        }
        return 0;
    }
    if (players.empty())
        return 0;
    // The first of the highest rank, as the players come sorted by bus name.
    const auto rank = [](const MprisMirror::Summary &p) {
        return std::make_tuple(p.answered, p.activity, p.playing);
    };
    const auto best = std::max_element(players.begin(), players.end(),
        [&](const MprisMirror::Summary &a, const MprisMirror::Summary &b) {
            return rank(a) < rank(b);
        });
    return best->handle;
}
