#pragma once
// What a person would see wrong in a window: a caption that does not fit its
// control, or two controls lying over each other.

#include <QAbstractButton>
#include <QPushButton>
#include <algorithm>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>
#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include "common/UiText.h"

namespace vt27::test {

inline QString Describe(const QWidget *w)
{
    QString text;
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    else if (auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (auto *g = qobject_cast<const QGroupBox *>(w))
        text = g->title();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), text);
}

inline bool InsideComposite(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (p->inherits("QAbstractSpinBox") || p->inherits("QComboBox") || p->inherits("QAbstractScrollArea"))
            return true;
    }
    return false;
}

inline bool IsVisibleIn(const QWidget *w, const QWidget *window)
{
    return w->isVisibleTo(window) && !w->isWindow();
}

// Captions wider or taller than their controls.
inline QStringList ClippedCaptions(const QWidget *window)
{
    QStringList found;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (!IsVisibleIn(w, window))
            continue;
        // Heights are those of the glyphs: a line's leading may be cut.
        QSize need;
        const auto glyphs = [](const QWidget *c, const QString &text) {
            QSize size(0, 0);
            for (const QString &line : QString(text).remove(u'&').split(QStringLiteral("\r\n"))) {
                const QRect tight = c->fontMetrics().tightBoundingRect(line);
                size.setWidth(std::max(size.width(), c->fontMetrics().horizontalAdvance(line)));
                size.setHeight(size.height() + (size.height() ? c->fontMetrics().lineSpacing() : tight.height()));
            }
            return size;
        };
        if (auto *label = qobject_cast<const QLabel *>(w)) {
            if (label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            need = glyphs(w, label->text()) + QSize(2 * label->frameWidth(), 2 * label->frameWidth());
        } else if (auto *button = qobject_cast<const QAbstractButton *>(w)) {
            if (button->text().isEmpty())
                continue;
            const QSize text = glyphs(w, button->text());
            // Check boxes and option buttons: indicator and spacing before the text.
            need = qobject_cast<const QPushButton *>(w) ? QSize(text.width() + 8, text.height() + 4)
                                                        : QSize(button->sizeHint().width(), text.height());
        } else if (auto *group = qobject_cast<const QGroupBox *>(w)) {
            if (group->title().isEmpty())
                continue;
            need = QSize(group->fontMetrics().horizontalAdvance(group->title()) + 16, 0);
        } else {
            continue;
        }
        if (need.width() > w->width() || need.height() > w->height())
            found << QStringLiteral("%1 needs %2x%3, has %4x%5")
                         .arg(Describe(w))
                         .arg(need.width())
                         .arg(need.height())
                         .arg(w->width())
                         .arg(w->height());
    }
    return found;
}

// Pairs of controls (not frames) that overlap.
inline QStringList OverlappingControls(const QWidget *window)
{
    QList<const QWidget *> leaves;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (!IsVisibleIn(w, window))
            continue;
        const bool leaf = qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
                          qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
                          qobject_cast<const QTableWidget *>(w) ||
                          (qobject_cast<const QLabel *>(w) && !qobject_cast<const QLabel *>(w)->text().isEmpty());
        // Parts of composite controls (the spin box's editor, the grid's
        // headers) are not controls of their own.
        if (leaf && !InsideComposite(w, window))
            leaves << w;
    }
    QStringList found;
    for (int i = 0; i < leaves.size(); ++i) {
        const QRect a(leaves[i]->mapTo(window, QPoint(0, 0)), leaves[i]->size());
        for (int j = i + 1; j < leaves.size(); ++j) {
            const QRect b(leaves[j]->mapTo(window, QPoint(0, 0)), leaves[j]->size());
            if (a.intersects(b))
                found << Describe(leaves[i]) + QStringLiteral(" / ") + Describe(leaves[j]);
        }
    }
    return found;
}

// A look test runs once per language; its parameter names both.
struct Language {
    int offset;
    const char *name;
};

inline auto EnglishAndJapanese()
{
    return ::testing::Values(Language{kEnglishOffset, "en"}, Language{kJapaneseOffset, "ja"});
}

inline std::string LanguageName(const ::testing::TestParamInfo<Language> &info)
{
    return info.param.name;
}

// Saves a picture as NAME-LANGUAGE.png into VT27_SCREENSHOT_DIR when that is
// set, so a person can look at it.
inline void SaveScreenshot(const QPixmap &picture, const QString &name, const Language &language)
{
    const QString dir = qEnvironmentVariable("VT27_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    picture.save(QDir(dir).filePath(name + u'-' + QString::fromLatin1(language.name) + QStringLiteral(".png")));
}

class WindowLookTest : public ::testing::TestWithParam<Language> {
protected:
    // Shows the window, saves its screenshot and checks that no caption is
    // clipped and no controls overlap.
    void check(QWidget &window, const QString &name)
    {
        window.show();
        QCoreApplication::processEvents();
        SaveScreenshot(window.grab(), name, GetParam());
        EXPECT_EQ(ClippedCaptions(&window), QStringList()) << name.toStdString();
        EXPECT_EQ(OverlappingControls(&window), QStringList()) << name.toStdString();
    }
};

}  // namespace vt27::test
