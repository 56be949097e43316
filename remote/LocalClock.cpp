// The system clock behind LocalClock: the computer's local date and time.
#include "LocalClock.h"

namespace {
class SystemClock final : public LocalClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
} // namespace

LocalClock &systemClock()
{
    static SystemClock clock;
    return clock;
}
