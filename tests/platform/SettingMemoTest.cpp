// SettingMemo with the time given: within the interval a key is answered from memory (a change
// in the file shows after it), each key is remembered on its own, and the source is asked again
// once the interval has passed.
#include "SettingMemo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {
using std::chrono::milliseconds;

struct Step
{
    const char *what;
    long long atMs;
    const char *key;
    const char *inFile; // the source's value of key from this step on
    const char *expected;
    bool looks; // whether the source is asked
};

TEST(SettingMemo, AKeyIsLookedUpAtMostOncePerInterval)
{
    const Step steps[] = {
        { "the first ask looks", 0, "Linux/Player", "vlc", "vlc", true },
        { "at once again: from memory", 1, "Linux/Player", "vlc", "vlc", false },
        { "another key looks on its own", 2, "Linux/Tv", "tv", "tv", true },
        { "a change within the interval is not seen yet", 50, "Linux/Player", "mpv", "vlc", false },
        { "just before the interval ends: memory", 99, "Linux/Player", "mpv", "vlc", false },
        { "once it has passed: the change", 100, "Linux/Player", "mpv", "mpv", true },
        { "the other key's own interval has passed too", 102, "Linux/Tv", "tv", "tv", true },
        { "a name removed shows as empty", 250, "Linux/Player", "", "", true },
        { "and empty is remembered too", 260, "Linux/Player", "vlc", "", false },
    };
    std::map<std::string, QString> file;
    int looks = 0;
    SettingMemo memo(
        [&](const char *key) {
            ++looks;
            return file[key];
        },
        milliseconds(100));
    const SettingMemo::Clock::time_point t0 {};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        file[step.key] = QString::fromLatin1(step.inFile);
        const int before = looks;
        EXPECT_EQ(memo.value(step.key, t0 + milliseconds(step.atMs)).toStdString(), step.expected);
        EXPECT_EQ(looks - before, step.looks ? 1 : 0);
    }
}

} // namespace
