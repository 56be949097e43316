// StaleReads with the time given: however many "changed" signals a player sends, at most one
// read of it is in flight and reads begin at least the interval apart; signals during a read end
// in one more read after it, and an owner that is not a player starts nothing.
#include "StaleReads.h"

#include <gtest/gtest.h>

namespace {
using Kind = StaleReads::Next::Kind;
using std::chrono::milliseconds;

enum class Event { Mark, Finish, Wake, Remove };

struct Step
{
    const char *what;
    long long atMs;
    Event event;
    const char *owner;
    Kind expected; // what next() says after the event
    long long waitMs; // for Wake
};

TEST(StaleReads, OneReadInFlightAtMostOnePerInterval)
{
    const Step steps[] = {
        { "a first signal starts a read", 0, Event::Mark, "a", Kind::Start, 0 },
        { "a signal during the read starts nothing", 10, Event::Mark, "a", Kind::None, 0 },
        { "nor does a thousandth", 20, Event::Mark, "a", Kind::None, 0 },
        { "the read ends early: wait for the interval", 30, Event::Finish, "a", Kind::Wake, 70 },
        { "more signals while waiting add no wake", 40, Event::Mark, "a", Kind::None, 0 },
        { "the wake starts the one read they asked for", 100, Event::Wake, "a", Kind::Start, 0 },
        { "a read that ends with nothing new asks for nothing", 250, Event::Finish, "a", Kind::None,
            0 },
        { "a signal past the interval starts at once", 260, Event::Mark, "a", Kind::Start, 0 },
        { "another player is read on its own", 261, Event::Mark, "b", Kind::Start, 0 },
        { "a sender that is no player starts nothing", 262, Event::Mark, "c", Kind::None, 0 },
        { "a player that left starts nothing", 263, Event::Remove, "b", Kind::None, 0 },
        { "nor do its late signals", 264, Event::Mark, "b", Kind::None, 0 },
    };
    StaleReads reads(milliseconds(100));
    reads.add(QStringLiteral("a"));
    reads.add(QStringLiteral("b"));
    const StaleReads::Clock::time_point t0 {};
    for (const Step &step : steps) {
        const QString owner = QString::fromLatin1(step.owner);
        switch (step.event) {
        case Event::Mark:
            reads.markStale(owner);
            break;
        case Event::Finish:
            reads.finished(owner);
            break;
        case Event::Wake:
            reads.woken(owner);
            break;
        case Event::Remove:
            reads.remove(owner);
            break;
        }
        const StaleReads::Next next = reads.next(owner, t0 + milliseconds(step.atMs));
        EXPECT_EQ(next.kind, step.expected) << step.what;
        if (step.expected == Kind::Wake) {
            EXPECT_EQ(next.wait, milliseconds(step.waitMs)) << step.what;
        }
    }
}
} // namespace
