// pelox started with too few file descriptors: where the hard limit allows, the soft limit is
// raised and Pelox runs as usual (GLib would otherwise abort it as its event loop starts, at a
// limit of 16); where it does not, Pelox says what it needs and what it has, and ends with
// status 1 before anything starts. At exactly what it asks for, a whole session runs: the window,
// the bus, the port, the first cycle.
#include "OpenFileLimit.h"
#include "AppTestSupport.h"
#include "ChildProcess.h"
#include "MprisTestSupport.h"
#include "PtyLink.h"
#include "SettingsScratch.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

TEST(OpenFileLimit, TooFewDescriptorsAreRaisedOrRefusedWithTheFigures)
{
    SettingsScratch settings;
    QTemporaryDir dir;
    PrivateBus bus;
    ASSERT_TRUE(settings.isValid() && dir.isValid() && bus.start());
    TestPlayerProcess player(uniqueName("limits"),
        QStringList { QStringLiteral("--status"), QStringLiteral("Playing") }, bus.address());
    ASSERT_TRUE(player.start());
    EmulatedUnit unit;
    PtyLink link(unit);
    ASSERT_TRUE(link.start(dir.filePath(QStringLiteral("unit")).toStdString())) << link.error();
    ASSERT_TRUE(writePeloxIni(dir, QString::fromStdString(link.path())));

    rlimit own {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max != RLIM_INFINITY && own.rlim_max < rlim_t(NeededOpenFiles))
        GTEST_SKIP() << "this process may not open " << NeededOpenFiles << " files itself";
    const rlim_t needed = NeededOpenFiles;
    const struct
    {
        rlim_t soft, hard;
        bool runs;
    } rows[] = {
        { 12, 12, false },
        { needed - 1, needed - 1, false },
        { 12, own.rlim_max, true },
        { needed, needed, true },
    };
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("PELOX_TEST_DRIVER_CLOSE"), QStringLiteral("after-status"));
    for (const auto &row : rows) {
        SCOPED_TRACE("soft " + std::to_string(row.soft) + ", hard " + std::to_string(row.hard));
        const rlimit limit { row.soft, row.hard };
        const PeloxRun run = runPelox(
            dir.path(), bus.address(), extra, 30000, [limit] { setrlimit(RLIMIT_NOFILE, &limit); });
        const std::string log = run.driverLog.join('\n').toStdString();
        ASSERT_TRUE(run.finished) << log;
        EXPECT_EQ(run.exitStatus, QProcess::NormalExit) << run.standardError.toStdString();
        if (row.runs) {
            EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
            EXPECT_EQ(run.driverLog.filter(QStringLiteral("status ")).size(), 1) << log;
            EXPECT_EQ(run.driverLog.value(run.driverLog.size() - 1), QStringLiteral("closing"));
            continue;
        }
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.standardError,
            QStringLiteral("pelox: needs at least %1 open files; the limit is %2 (ulimit -n)\n")
                .arg(NeededOpenFiles)
                .arg(row.soft));
        EXPECT_TRUE(run.driverLog.isEmpty()) << log;
    }
}

} // namespace
