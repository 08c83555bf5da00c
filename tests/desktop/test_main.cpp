// The main of the window tests: Qt runs headless unless a platform is asked for explicitly, so
// test discovery at build time and runs without a display both work.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QGuiApplication>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        char dir[] = "/tmp/tallyrow-test-XXXXXX";  // private, as Qt wants it
        if (mkdtemp(dir)) qputenv("XDG_RUNTIME_DIR", QByteArray(dir));
    }
    testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
