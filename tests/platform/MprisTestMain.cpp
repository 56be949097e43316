// Entry point of the MPRIS tests: a private session bus for this process, the application
// object QtDBus needs, then the GoogleTest suites.
#include "MprisTestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    PrivateBus bus;
    if (!bus.start()) {
        std::fprintf(stderr, "cannot start a private dbus-daemon\n");
        return 1;
    }
    bus.makeSessionBus();
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
