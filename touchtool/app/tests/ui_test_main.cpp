// The window tests run offscreen under one application object.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The package page fetches its list when it opens; no test reaches out of the machine.
    qputenv("PALMORA_UPDATE_URL", "http://127.0.0.1:9");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
