/*
 * Tags widgets with text ids kept in a dynamic property, and applies fonts and captions from the
 * text table to whole windows. SetTextId stores the id and an English caption. LocalizeForm later
 * walks every child widget: it gives each one the face of text 20, and only in Japanese replaces
 * each tagged caption with the table's text. SetCaption and CaptionOf pick the caption slot by
 * widget kind, so widgets of other kinds are left alone. ApplyToolkitLanguage swaps Qt's
 * translator for the current language, and RegisterFontSubstitutes maps the designs' faces to
 * installed ones.
 */
#include "ui/LocalizeForm.h"

#include "common/UiText.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>
#include <memory>

namespace vt27 {

namespace {
// Dynamic property names: TextIdOf reads the id from the first, and KeepOwnTabTexts sets its flag
// in the second.
constexpr char kTextIdProperty[] = "vt27TextId";
constexpr char kOwnTabTextsProperty[] = "vt27OwnTabTexts";
constexpr int kFontFaceId = 20;
constexpr int kFontSizeId = 21;

// An empty face leaves the widget's inherited font untouched instead of setting a blank family.
void SetFace(QWidget *widget, const QString &face)
{
    if (face.isEmpty())
        return;
    QFont f = widget->font();
    f.setFamily(face);
    widget->setFont(f);
}
}  // namespace

QString DesignText(int id)
{
    // The design caption wins; otherwise the stored numbered text is used, and an empty string
    // when neither has the id.
    if (auto caption = DesignCaption(id))
        return *caption;
    return StoredText(id).value_or(QString());
}

void SetTextId(QWidget *widget, int id)
{
    SetTextId(widget, id, DesignText(id));
}

void SetTextId(QWidget *widget, int id, const QString &designCaption)
{
    // The id is stored so that LocalizeForm can find this widget later and overwrite the English
    // caption given here.
    widget->setProperty(kTextIdProperty, id);
    SetCaption(widget, designCaption);
}

void KeepOwnTabTexts(QTabWidget *tabs)
{
    tabs->setProperty(kOwnTabTextsProperty, true);
}

int TextIdOf(const QObject *object)
{
    bool ok = false;
    // A widget that was never tagged has an invalid property, so ok stays false and -1 is
    // returned; an id of 0 is still returned as 0.
    const int id = object->property(kTextIdProperty).toInt(&ok);
    return ok ? id : -1;
}

void SetCaption(QWidget *widget, const QString &text)
{
    // Windows are checked first, so a top-level button or label gets a window title instead of its
    // own text; widgets of any other kind are ignored.
    if (widget->isWindow())
        widget->setWindowTitle(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(widget))
        group->setTitle(text);
}

QString CaptionOf(const QWidget *widget)
{
    if (widget->isWindow())
        return widget->windowTitle();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (auto *group = qobject_cast<const QGroupBox *>(widget))
        return group->title();
    return {};
}

void ApplyDesignFont(QWidget *window)
{
    QFont f = window->font();
    const QString face = UiText(kFontFaceId);
    if (!face.isEmpty())
        f.setFamily(face);
    bool ok = false;
    const double size = UiText(kFontSizeId).toDouble(&ok);
    // A missing, unparsable, zero or negative size falls back to 9 points; for example a text of
    // "10.5" gives 10.5 points.
    f.setPointSizeF(ok && size > 0 ? size : 9.0);
    window->setFont(f);
}

void LocalizeForm(QWidget *window)
{
    const QString face = UiText(kFontFaceId);
    SetFace(window, face);
    const int windowId = TextIdOf(window);
    if (windowId >= 0) {
        if (auto text = FindUiText(windowId))
            window->setWindowTitle(*text);
    }
    const bool japanese = IsJapanese();
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (control->isWindow())
            continue;   // dialogs owned by this window localize themselves
        SetFace(control, face);
        // A tab widget is handled only for its tab captions and is never treated as a tagged
        // control. In Japanese, tab i takes text (i+1)*100, so the first five tabs read texts 100
        // to 500, unless KeepOwnTabTexts marked the widget.
        if (auto *tabs = qobject_cast<QTabWidget *>(control)) {
            if (japanese && !tabs->property(kOwnTabTextsProperty).toBool()) {
                for (int i = 0; i < tabs->count() && i < 5; ++i) {
                    if (auto text = FindUiText((i + 1) * 100))
                        tabs->setTabText(i, *text);
                }
            }
            continue;
        }
        // English captions were already set at tagging, so outside Japanese only the face changes.
        if (!japanese)
            continue;
        const int id = TextIdOf(control);
        if (id < 0)
            continue;
        if (auto text = FindUiText(id))
            SetCaption(control, *text);
    }
}

void ApplyToolkitLanguage()
{
    // The one translator installed so far is removed and deleted first, so switching back to
    // English leaves no Japanese Qt texts behind.
    static QTranslator *installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (!IsJapanese())
        return;
    // The unique_ptr keeps ownership until both loading and installing succeed; otherwise the
    // translator is freed at scope end and installed stays null.
    auto translator = std::make_unique<QTranslator>();
    // Missing translations leave Qt's English texts.
    if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get()))
        installed = translator.release();
}

void RegisterFontSubstitutes()
{
    // Each design face maps to a list of installed faces, tried in order when the design face
    // itself is absent.
    QFont::insertSubstitutions(QStringLiteral("MS UI Gothic"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                                QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"),
                                QStringLiteral("IPAGothic"), QStringLiteral("Noto Serif CJK JP")});
}

QLabel *TaggedLabel(QWidget *owner, int id, const QRect &where)
{
    return Tagged<QLabel>(owner, id, where);
}

QLabel *TaggedLabel(QWidget *owner, int id, const QString &designCaption, const QRect &where)
{
    // A negative id gives an untagged label, whose fixed caption LocalizeForm never rewrites.
    auto *label = new QLabel(owner);
    if (id >= 0)
        SetTextId(label, id, designCaption);
    else
        label->setText(designCaption);
    label->setGeometry(where);
    return label;
}

}  // namespace vt27
