/*
 * Builds the font for a face and a cell height, and caches it per thread by that (face, height)
 * pair. On its first use it registers, once for the process, lists of installed substitute faces
 * for two face names. The font is first measured at a 1000-pixel probe size to learn its cell
 * (ascent + descent) per em. Its pixel size is then set so the cell matches the requested height
 * in twips, kept between 85 % and 100 % of that cell.
 */
#include "surface/TwipsFont.h"

#include "surface/Surface.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPair>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace vt27 {

namespace {
void InstallSubstitutions()
{
    // A static local initialised by a lambda runs the registration once, even when several threads
    // make fonts.
    static const bool done = [] {
        QStringList latin;
        latin << QStringLiteral("Liberation Sans") << QStringLiteral("Arial") << QStringLiteral("Noto Sans CJK JP")
              << QStringLiteral("DejaVu Sans");
        QFont::insertSubstitutions(QStringLiteral("MS UI Gothic"), latin);
        QStringList japanese;
        japanese << QStringLiteral("Noto Sans CJK JP") << QStringLiteral("IPAPGothic") << QStringLiteral("IPAGothic")
                 << QStringLiteral("Droid Sans Fallback") << QStringLiteral("DejaVu Sans");
        QFont::insertSubstitutions(QString::fromUtf8("ＭＳ Ｐゴシック"), japanese);
        return true;
    }();
    (void)done;
}
}  // namespace

QFont MakeTwipsFont(const QString &face, int cellHeight)
{
    // Fitting measures the face; the graphs ask for the same two or three
    // fonts over and over.
    thread_local QHash<QPair<QString, int>, QFont> cache;
    const auto key = qMakePair(face, cellHeight);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    InstallSubstitutions();
    // A cellHeight of 0 or less is treated as 1 pixel.
    const double cell = std::max(1, cellHeight) * kTwipsPerScreenPixel;
    QFont font(face);
    font.setWeight(QFont::Normal);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Measured at a large size for precision, then scaled to the cell.
    constexpr int kProbe = 1000;
    font.setPixelSize(kProbe);
    const QFontMetricsF fm(font);
    // Example: a cell of 1150 at the 1000 probe gives 1.15; with cellHeight 20 the cell is 300
    // twips, em is about 260.9, which lies within [255, 300] and rounds to 261.
    const double cellPerEm = (fm.ascent() + fm.descent()) / kProbe;
    // A face that reports no ascent or descent gets an em equal to the cell.
    double em = cellPerEm > 0 ? cell / cellPerEm : cell;
    em = std::clamp(em, 0.85 * cell, cell);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(em))));
    cache.insert(key, font);
    return font;
}

}  // namespace vt27
