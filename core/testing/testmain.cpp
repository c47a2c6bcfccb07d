// main() of every test executable: a sandboxed, headless application around GoogleTest.

#include "sandbox.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TestSandbox::Init();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ゾルペッタ"));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    TestSandbox::Cleanup();
    return result;
}
