// GoogleTest's main with a Qt application, for tests whose parts deliver their results through Qt's event
// loop (the speech engine's events, the kernel's file notices).
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The engine's tests run without a sound device, where the engine keeps time by its own clock: a sound
    // server that happens to be around (the end-to-end tests' one) would let its start-up stalls into the
    // timings. Hearing the voice is the end-to-end tests' business.
    qputenv("PULSE_SERVER", "unix:/nonexistent/quorp-tests-have-no-sound");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
