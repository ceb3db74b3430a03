#pragma once
// What a person would see wrong in a window: a caption that does not fit its
// control, two controls lying over each other, a control that a click does
// not reach, or a box too narrow for its value.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QPushButton>
#include <algorithm>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>
#include <QCoreApplication>
#include <QDir>
#include <memory>
#include <gtest/gtest.h>

#include "common/UiText.h"
#include "ui/LocalizeForm.h"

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

// Controls a person clicks: buttons, boxes, lists, grids and bars.
inline bool IsClickable(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QAbstractSlider *>(w);
}

// Controls that a click at their centre or another inner point does not
// reach: the widget found there is neither the control nor one of its parts
// (a frame, a container or another control lies over it).
inline QStringList CoveredControls(const QWidget *window)
{
    QStringList found;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (!IsVisibleIn(w, window) || !IsClickable(w) || InsideComposite(w, window))
            continue;
        const int x = w->width(), y = w->height();
        const QPoint inner[] = {{x / 2, y / 2}, {x / 4, y / 2}, {3 * x / 4, y / 2}, {x / 2, y / 4}, {x / 2, 3 * y / 4}};
        for (const QPoint &p : inner) {
            const QPoint at = w->mapTo(window, p);
            if (!window->rect().contains(at))
                continue;   // scrolled out of its viewport
            const QWidget *hit = window->childAt(at);
            if (hit != w && !w->isAncestorOf(hit)) {
                found << QStringLiteral("%1 at (%2,%3) is under %4")
                             .arg(Describe(w))
                             .arg(p.x())
                             .arg(p.y())
                             .arg(hit ? Describe(hit) : QStringLiteral("nothing"));
                break;
            }
        }
    }
    return found;
}

// Text boxes whose value does not fit: the box would scroll it, hiding its
// start or end.
inline QStringList CutBoxTexts(const QWidget *window)
{
    QStringList found;
    for (const QLineEdit *box : window->findChildren<QLineEdit *>()) {
        if (!IsVisibleIn(box, window) || box->text().isEmpty() || box->echoMode() != QLineEdit::Normal)
            continue;
        QStyleOptionFrame option;
        option.initFrom(box);
        option.rect = box->rect();
        option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        option.features = QStyleOptionFrame::None;
        const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box)
                                   .marginsRemoved(box->textMargins());
        // The box keeps two pixels each side clear and a cursor's width.
        const int room = contents.width() - 2 * 2 - 1;
        const int need = box->fontMetrics().horizontalAdvance(box->text());
        if (need > room)
            found << QStringLiteral("%1 \"%2\" needs %3, has %4")
                         .arg(QString::fromLatin1(box->metaObject()->className()), box->text())
                         .arg(need)
                         .arg(room);
    }
    return found;
}

// The button Enter in a box of a dialog presses: OK or Print, or none. Qt
// would otherwise press the first push button after the box (Browse,
// Measure, Download).
inline QStringList EnterTraps(const QWidget *window)
{
    if (!qobject_cast<const QDialog *>(window))
        return {};
    bool hasBoxes = false;
    for (const QWidget *w : window->findChildren<QWidget *>())
        hasBoxes = hasBoxes || (IsVisibleIn(w, window) && (qobject_cast<const QLineEdit *>(w) ||
                                                           qobject_cast<const QAbstractSpinBox *>(w) ||
                                                           qobject_cast<const QComboBox *>(w)));
    if (!hasBoxes)
        return {};
    QStringList found;
    for (const QPushButton *button : window->findChildren<QPushButton *>()) {
        const int id = TextIdOf(button);
        if (button->isDefault() && button->isVisible() && id != 31 && id != 143)
            found << QStringLiteral("Enter presses ") + Describe(button);
    }
    return found;
}

// A look test runs once per language and theme; its parameter names both.
struct Language {
    int offset;
    const char *name;
    bool dark = false;
};

inline auto EnglishAndJapanese()
{
    return ::testing::Values(Language{kEnglishOffset, "en"}, Language{kJapaneseOffset, "ja"},
                             Language{kEnglishOffset, "en_dark", true}, Language{kJapaneseOffset, "ja_dark", true});
}

// A dark system theme: light text on dark windows, boxes and buttons.
inline QPalette DarkPalette()
{
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230), disabled(127, 127, 127);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(125));
    p.setColor(QPalette::Mid, window.darker(120));
    p.setColor(QPalette::Dark, window.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Link, QColor(42, 130, 218));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

// The application's palette is dark while it lives.
class DarkTheme {
public:
    DarkTheme() : m_saved(QApplication::palette()) { QApplication::setPalette(DarkPalette()); }
    ~DarkTheme() { QApplication::setPalette(m_saved); }
    DarkTheme(const DarkTheme &) = delete;
    DarkTheme &operator=(const DarkTheme &) = delete;

private:
    QPalette m_saved;
};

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
    void SetUp() override
    {
        if (GetParam().dark)
            m_dark = std::make_unique<DarkTheme>();
    }
    void TearDown() override { m_dark.reset(); }

    // Shows the window, saves its screenshot and checks that no caption is
    // clipped, no controls overlap, every control takes its clicks and every
    // box shows its whole value.
    void check(QWidget &window, const QString &name)
    {
        window.show();
        QCoreApplication::processEvents();
        SaveScreenshot(window.grab(), name, GetParam());
        EXPECT_EQ(ClippedCaptions(&window), QStringList()) << name.toStdString();
        EXPECT_EQ(OverlappingControls(&window), QStringList()) << name.toStdString();
        EXPECT_EQ(CoveredControls(&window), QStringList()) << name.toStdString();
        EXPECT_EQ(CutBoxTexts(&window), QStringList()) << name.toStdString();
        EXPECT_EQ(EnterTraps(&window), QStringList()) << name.toStdString();
    }

private:
    std::unique_ptr<DarkTheme> m_dark;
};

}  // namespace vt27::test
