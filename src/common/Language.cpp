/*
 * Picks the interface language at start-up: a held Ctrl key wins, then VT27_LANG (case-blind, only
 * "ja" or "en"), then the system locale.
 */
#include "common/Language.h"

#include "common/UiText.h"

#include <QLocale>
#include <QtGlobal>

namespace vt27 {

int DetectLanguageOffset(bool ctrlHeld)
{
    if (ctrlHeld)
        return kEnglishOffset;
    const QString forced = qEnvironmentVariable("VT27_LANG").toLower();
    if (forced == QLatin1String("ja"))
        return kJapaneseOffset;
    if (forced == QLatin1String("en"))
        return kEnglishOffset;
    return QLocale::system().language() == QLocale::Japanese ? kJapaneseOffset : kEnglishOffset;
}

}  // namespace vt27
