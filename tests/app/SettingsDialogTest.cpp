// The settings dialog driven as a user would, in-process: Find the unit against the display unit
// emulator on a pseudo-terminal beside a pseudo-terminal with nothing behind it, a port another
// program holds and a file that is no serial port; Apply writing PELOX.INI around the user's own
// lines; and a port applied while Pelox runs taken by the worker at once.
#include "SettingsDialog.h"
#include "AppTestSupport.h"
#include "FakeWindowSystem.h"
#include "LoginStart.h"
#include "MessageCapture.h"
#include "PtyLink.h"
#include "RemoteThread.h"
#include "SerialPort.h"
#include "SettingsScratch.h"
#include "maindialogImpl.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {
constexpr int FindTimeoutMs = 20000;
constexpr int CycleTimeoutMs = 5000;

// A pseudo-terminal whose master is held open and never read or answered: a serial device with
// nothing behind it.
class SilentPty
{
public:
    SilentPty()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0)
            m_path = QString::fromLocal8Bit(ptsname(m_master));
    }
    ~SilentPty()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    QString path() const { return m_path; }
    // What reached the master: bytes written to the device.
    QByteArray received() const
    {
        QByteArray bytes;
        char buffer[256];
        const int flags = fcntl(m_master, F_GETFL);
        fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
        for (ssize_t n; (n = ::read(m_master, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, int(n));
        return bytes;
    }

private:
    int m_master = -1;
    QString m_path;
};

QString answerText(QListWidget *list, const QString &port)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == port)
            return list->item(i)->text();
    return {};
}

int answerOf(QListWidget *list, const QString &port)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == port)
            return list->item(i)->data(Qt::UserRole + 1).toInt();
    return -1;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SettingsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.isValid());
        ASSERT_TRUE(m_link.start(QDir(m_scratch.cwd()).filePath("unit").toStdString()))
            << m_link.error();
    }

    SettingsScratch m_scratch;
    EmulatedUnit m_unit;
    PtyLink m_link { m_unit };
};

// Only the emulator's port is marked; the pty with nothing behind it got the one request and
// nothing more; the held port got nothing at all; the port in use is not asked.
TEST_F(SettingsDialogTest, FindTheUnitMarksTheUnitsPortAndOnlyIt)
{
    SilentPty silent, held, inUse;
    ASSERT_FALSE(silent.path().isEmpty());
    SerialPort holder;
    ASSERT_EQ(holder.open(QFile::encodeName(held.path()).constData(), 57600, true, 100), 1);
    const QString unit = QString::fromStdString(m_link.path());

    SettingsDialog dialog(inUse.path());
    dialog.setPorts({ QStringLiteral("/dev/null"), silent.path(), unit, held.path(), inUse.path(),
        QDir(m_scratch.cwd()).filePath("no-such-port") });
    auto *list = dialog.findChild<QListWidget *>("portList");
    auto *find = dialog.findChild<QPushButton *>("findUnit");
    ASSERT_TRUE(list && find);
    QTest::mouseClick(find, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return find->isEnabled(); }, FindTimeoutMs));

    const struct
    {
        QString port;
        UnitFinder::Answer answer;
    } rows[] = {
        { QStringLiteral("/dev/null"), UnitFinder::Answer::Unavailable },
        { silent.path(), UnitFinder::Answer::Silent },
        { unit, UnitFinder::Answer::Unit },
        { held.path(), UnitFinder::Answer::Held },
        { inUse.path(), UnitFinder::Answer::InUse },
        { QDir(m_scratch.cwd()).filePath("no-such-port"), UnitFinder::Answer::Unavailable },
    };
    for (const auto &row : rows)
        EXPECT_EQ(answerOf(list, row.port), int(row.answer))
            << answerText(list, row.port).toStdString();
    EXPECT_EQ(dialog.findChild<QLineEdit *>("port")->text(), unit)
        << "the one unit found is chosen";
    const auto frames = m_unit.frames();
    ASSERT_EQ(frames.size(), 1u) << "one request, nothing more";
    EXPECT_EQ(frames[0].opcode, 'f');
    EXPECT_EQ(silent.received().size(), frames[0].bytes.size()) << "the same one request";
    EXPECT_TRUE(held.received().isEmpty()) << "nothing written to a port another program holds";
    EXPECT_TRUE(inUse.received().isEmpty()) << "the port in use is not asked";
}

// Apply writes only what changed, into the file in use (here the current directory's), keeping
// its comment, its unknown key and its other lines, and the values the dialog shows in a form of
// its own ("EN", "yes") as they were; the port applied is announced.
TEST_F(SettingsDialogTest, ApplyWritesTheFileInUseKeepingTheUsersLines)
{
    const QByteArray original = "; my unit\r\n"
                                "[general]\r\n"
                                "language=EN\r\n"
                                "starthidden=yes\r\n"
                                "[serial]\r\n"
                                "port=COM7\r\n"
                                "Speed=fast\r\n"
                                "[Unknown]\r\n"
                                "Thing=1\r\n";
    ASSERT_TRUE(SettingsScratch::write(m_scratch.cwdIni(), original, SettingsScratch::longAgo()));
    SettingsDialog dialog(QStringLiteral("COM7"));
    auto *port = dialog.findChild<QLineEdit *>("port");
    ASSERT_EQ(port->text(), "COM7") << "lower-case names are read";
    port->setText(QString::fromStdString(m_link.path()));
    dialog.findChild<QSpinBox *>("keySampleMs")->setValue(50);
    QSignalSpy applied(&dialog, &SettingsDialog::portApplied);
    QTest::mouseClick(dialog.findChild<QPushButton *>("apply"), Qt::LeftButton);

    EXPECT_EQ(readAll(m_scratch.cwdIni()),
        "; my unit\r\n"
        "[general]\r\n"
        "language=EN\r\n"
        "starthidden=yes\r\n"
        "[serial]\r\n"
        "port="
            + QByteArray(m_link.path().c_str())
            + "\r\n"
              "Speed=fast\r\n"
              "[Unknown]\r\n"
              "Thing=1\r\n"
              "\r\n"
              "[Remote]\r\n"
              "KeySampleMs=50\r\n");
    EXPECT_FALSE(QFile::exists(m_scratch.userIni())) << "the file in use is written, not another";
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0][0].toString().toStdString(), m_link.path());
}

// A settings file that cannot be written is named with the reason, and nothing is lost or
// announced: a folder where PELOX.INI's folder should be made, and a folder named PELOX.INI in use.
TEST_F(SettingsDialogTest, AFileThatCannotBeWrittenIsNamedWithTheReason)
{
    const struct
    {
        const char *what;
        QString blocker; // a file or folder put in the way
        bool folder;
        QString named; // the settings file the message names
    } rows[] = {
        { "a file where the folder goes", QDir(m_scratch.config()).filePath("pelox"), false,
            m_scratch.userIni() },
        { "a folder named PELOX.INI", m_scratch.cwdIni(), true, m_scratch.cwdIni() },
    };
    for (const auto &row : rows) {
        ASSERT_TRUE(row.folder
                ? QDir().mkpath(row.blocker)
                : SettingsScratch::write(row.blocker, "x", SettingsScratch::longAgo()));
        SettingsDialog dialog(QString {});
        dialog.findChild<QLineEdit *>("port")->setText(QStringLiteral("COM3"));
        QSignalSpy applied(&dialog, &SettingsDialog::portApplied);
        EXPECT_FALSE(dialog.apply()) << row.what;
        const QString status = dialog.findChild<QLabel *>("status")->text();
        EXPECT_TRUE(status.contains(QDir::toNativeSeparators(row.named)))
            << row.what << ": " << status.toStdString();
        EXPECT_EQ(applied.size(), 0) << row.what << ": no port announced that was not written";
        if (row.folder)
            QDir(row.blocker).removeRecursively();
        else
            QFile::remove(row.blocker);
    }
}

// Start at login writes the autostart entry that starts Pelox hidden and waiting, and removes it.
TEST_F(SettingsDialogTest, StartAtLoginWritesAndRemovesTheAutostartEntry)
{
    const QString entry = QDir(m_scratch.config()).filePath("autostart/pelox.desktop");
    for (const bool on : { true, false }) {
        SettingsDialog dialog(QString {});
        dialog.findChild<QCheckBox *>("startAtLogin")->setChecked(on);
        ASSERT_TRUE(dialog.apply());
        EXPECT_EQ(QFile::exists(entry), on);
        if (on) {
            EXPECT_TRUE(readAll(entry).contains("\nExec=pelox --wait-for-player --hidden\n"));
        }
    }
}

// A port applied while Pelox runs: the worker closes the old one and paints on the new one,
// without a restart; a new name that does not open yet is tried again until it does.
TEST_F(SettingsDialogTest, AnAppliedPortIsUsedWithoutARestart)
{
    FakeWindowSystem windows;
    ScopedDefaultWindowSystem scoped { windows };
    windows.addWindow("Winamp v2.x", "1. Artiste - Titre - Winamp");
    EmulatedUnit second;
    PtyLink secondLink { second };
    ASSERT_TRUE(secondLink.start(QDir(m_scratch.cwd()).filePath("second").toStdString()));
    ASSERT_TRUE(SettingsScratch::write(m_scratch.cwdIni(),
        "[Serial]\nPort=" + QByteArray(m_link.path().c_str()) + "\n", SettingsScratch::longAgo()));
    MessageCapture capture;
    auto window = std::make_unique<maindialogImpl>();
    RemoteThread *worker = window->worker();
    ASSERT_TRUE(waitUntil([&] { return m_link.clientCount() == 1; }, CycleTimeoutMs));
    {
        SettingsDialog dialog(QString::fromStdString(m_link.path()), window.get());
        dialog.findChild<QLineEdit *>("port")->setText(QString::fromStdString(secondLink.path()));
        ASSERT_TRUE(dialog.apply());
    }
    EXPECT_TRUE(waitUntil([&] { return second.frames().size() >= 3; }, CycleTimeoutMs))
        << "the worker paints on the new port";
    EXPECT_TRUE(waitUntil([&] { return m_link.clientCount() == 0; }, CycleTimeoutMs))
        << "the old port is closed";
    const auto frames = second.frames();
    EXPECT_EQ(frames.front().opcode, 'C') << "the new unit starts from a clear screen";

    // A port that is not there yet is tried again until it is.
    EmulatedUnit third;
    PtyLink thirdLink { third };
    const QString later = QDir(m_scratch.cwd()).filePath("later");
    {
        SettingsDialog dialog(QString::fromStdString(secondLink.path()));
        usePortsApplied(dialog, *worker);
        dialog.findChild<QLineEdit *>("port")->setText(later);
        ASSERT_TRUE(dialog.apply());
    }
    EXPECT_TRUE(waitUntil([&] { return secondLink.clientCount() == 0; }, CycleTimeoutMs));
    ASSERT_TRUE(thirdLink.start(later.toStdString()));
    EXPECT_TRUE(waitUntil([&] { return third.frames().size() >= 3; }, 3 * CycleTimeoutMs))
        << "the new name is tried again until it opens";
    window.reset();
    EXPECT_TRUE(worker->wait(CycleTimeoutMs));
    windows.searches();
}
} // namespace
