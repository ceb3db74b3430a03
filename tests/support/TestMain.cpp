// Shared main of the test programs: a Qt application on the offscreen
// platform, English texts and a fixed display locale unless a test says else.

#include "common/Conventions.h"
#include "shell/UiText.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vt27::SetLanguageOffset(vt27::kEnglishOffset);
    vt27::SetDisplayLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
