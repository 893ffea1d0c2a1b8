// The batch tests that hold vorpel-batch's output against Qt's own JSON reader and writer, or
// start the real executable as a script would (QProcess): one QCoreApplication, no window system.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
