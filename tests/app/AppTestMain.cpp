// GoogleTest entry point for the in-process window tests. The window's constructor ends the
// process with exit status 0 after a fatal message, which would read as a pass and, offscreen,
// waits for a click that never comes; a watchdog turns any message box into a failed run at once.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// The window's worker, port and controller live until the process ends, on purpose; under
// AddressSanitizer that is no leak to report. (Read by AddressSanitizer only; unused otherwise.)
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

// Qt comes uninstrumented; see tsan.supp. The window on a private bus starts the bus and the
// test player with a child-process modifier (the death signal that ties them to this process), so
// QProcess forks this multi-threaded process; the child only sets that signal and runs the
// program. (Read by ThreadSanitizer only; unused otherwise.)
extern "C" const char *__tsan_default_options()
{
    return "die_after_fork=0:suppressions=" PELOX_TSAN_SUPPRESSIONS;
}

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);

    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "unexpected message box: %s\n", qPrintable(box->text()));
            std::fflush(stderr);
            std::_Exit(1);
        }
    });
    watchdog.start(50);
    return RUN_ALL_TESTS();
}
