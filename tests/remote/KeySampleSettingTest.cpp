// [Remote] KeySampleMs: the check of its value, and the reading from PELOX.INI with a message that
// names the file and the line of a refused value.
#include "KeySampleIni.h"
#include "KeySampling.h"
#include "PeloxIni.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(KeySampleSetting, WholeNumbersUpToThePeriodAreTakenAndTheRestGiveTheDefault)
{
    struct Case
    {
        const char *text;
        int milliseconds;
        const char *error; // a part of the reason, or nullptr when the text is good
    };
    const Case cases[] = {
        { "31", 31, nullptr },
        { "0", 0, nullptr },
        { " 20 ", 20, nullptr },
        { "400", 400, nullptr },
        { "401", DefaultKeySampleMs, "longer than the loop's period of 400 ms" },
        { "-5", DefaultKeySampleMs, "is negative" },
        { "abc", DefaultKeySampleMs, "not a whole number" },
        { "12ms", DefaultKeySampleMs, "not a whole number" },
        { "2.5", DefaultKeySampleMs, "not a whole number" },
        { "", DefaultKeySampleMs, "not a whole number" },
        { "99999999999999999999", DefaultKeySampleMs, "not a whole number" },
    };
    for (const Case &c : cases) {
        const KeySampleSetting setting = parseKeySampleMs(c.text, 400);
        EXPECT_EQ(setting.milliseconds, c.milliseconds) << c.text;
        if (c.error)
            EXPECT_NE(setting.error.find(c.error), std::string::npos)
                << c.text << ": " << setting.error;
        else
            EXPECT_EQ(setting.error, "") << c.text;
    }
}

TEST(KeySampleSetting, IdleTimeIsAWholeNumberUpToAnHour)
{
    const struct
    {
        const char *text;
        int milliseconds;
        const char *error;
    } cases[] = {
        { "5000", 5000, nullptr },
        { "0", 0, nullptr },
        { "3600000", 3600000, nullptr },
        { "3600001", DefaultKeyIdleMs, "longer than an hour" },
        { "-1", DefaultKeyIdleMs, "is negative" },
        { "5s", DefaultKeyIdleMs, "not a whole number" },
    };
    for (const auto &c : cases) {
        const KeySampleSetting setting = parseKeyIdleMs(c.text);
        EXPECT_EQ(setting.milliseconds, c.milliseconds) << c.text;
        EXPECT_EQ(setting.error.empty(), c.error == nullptr) << c.text << ": " << setting.error;
        if (c.error) {
            EXPECT_NE(setting.error.find(c.error), std::string::npos) << setting.error;
        }
    }
}

// The full rate until the idle time has passed without a code, 62 ms after, never faster than
// the setting and never sampling where the setting says none.
TEST(KeySampleSetting, SamplesSlowDownOnlyOnceTheRemoteIsIdle)
{
    const struct
    {
        int sampleMs, idleMs;
        long long sinceCodeMs;
        int periodMs;
    } rows[] = {
        { 31, 5000, 0, 31 }, { 31, 5000, 4999, 31 }, { 31, 5000, 5000, IdleKeySampleMs },
        { 31, 5000, 100000, IdleKeySampleMs },
        { 31, 0, 100000, 31 }, // KeyIdleMs=0: the full rate always
        { 0, 5000, 100000, 0 }, // sampling off stays off
        { 100, 5000, 100000, 100 }, // slower than the idle rate already
    };
    for (const auto &r : rows)
        EXPECT_EQ(samplePeriodMs(r.sampleMs, r.idleMs, r.sinceCodeMs), r.periodMs)
            << r.sampleMs << " ms, idle after " << r.idleMs << " ms, " << r.sinceCodeMs
            << " ms since a code";
}

class KeySampleIni : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        peloxIniLookAgain();
    }
    void TearDown() override
    {
        QDir::setCurrent(m_previous);
        peloxIniLookAgain();
    }

    // Written long ago, as far as its time says: a changed PELOX.INI is otherwise used only once
    // it has stayed unchanged for half a second.
    void write(const std::string &text)
    {
        const std::string path = m_dir.filePath(QStringLiteral("PELOX.INI")).toStdString();
        std::ofstream(path) << text;
        std::filesystem::last_write_time(
            path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(100));
    }
    // configuredKeySampleMs with its messages caught.
    int read(std::string &messages)
    {
        const std::string path = m_dir.filePath(QStringLiteral("errors.txt")).toStdString();
        std::FILE *errors = std::fopen(path.c_str(), "w+");
        if (!errors)
            return -1;
        const int ms = configuredKeySampleMs(400, errors);
        std::rewind(errors);
        char line[512];
        messages.clear();
        while (std::fgets(line, sizeof line, errors))
            messages += line;
        std::fclose(errors);
        return ms;
    }

    QTemporaryDir m_dir;
    QString m_previous;
};

TEST_F(KeySampleIni, ValueOfTheFileOrTheDefaultWithTheLineOfABadOne)
{
    std::string messages;
    EXPECT_EQ(read(messages), DefaultKeySampleMs) << "without a file";
    EXPECT_EQ(messages, "");

    write("[Remote]\nKeySampleMs=0\n");
    EXPECT_EQ(read(messages), 0);
    EXPECT_EQ(messages, "");

    write("[Serial]\nPort=COM1\n[Remote]\nKeySampleMs=fast\n");
    EXPECT_EQ(read(messages), DefaultKeySampleMs);
    EXPECT_NE(messages.find("PELOX.INI:4: [Remote] KeySampleMs: \"fast\" is not a whole number"),
        std::string::npos)
        << messages;
    EXPECT_NE(messages.find("31 ms applies"), std::string::npos) << messages;

    write("[Remote]\nKeyIdleMs=soon\n");
    std::FILE *errors = std::tmpfile();
    ASSERT_NE(errors, nullptr);
    EXPECT_EQ(configuredKeyIdleMs(errors), DefaultKeyIdleMs);
    std::rewind(errors);
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof line, errors), nullptr);
    std::fclose(errors);
    EXPECT_NE(
        std::string(line).find("PELOX.INI:2: [Remote] KeyIdleMs: \"soon\" is not a whole number of "
                               "milliseconds; 5000 ms applies"),
        std::string::npos)
        << line;
}

} // namespace
