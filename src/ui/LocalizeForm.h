#pragma once
// Localization of windows: every window and control carries the text id of
// its caption (the Tag of the designs); LocalizeForm gives them the UI font
// face and, in Japanese, the texts of the table.

#include <QString>

class QLabel;
class QObject;
class QRect;
class QTabWidget;
class QWidget;

namespace vt27 {

// The English design caption of a text id (captions, else numbered texts).
QString DesignText(int id);

// Tags a window or control with its caption's text id and gives it the
// English design caption.
void SetTextId(QWidget *widget, int id);
// The same with a caption that differs from the table's design caption.
void SetTextId(QWidget *widget, int id, const QString &designCaption);
// A label at a place with the caption of a text id (its design caption, or
// the one given); with id -1 a fixed caption that no language changes.
QLabel *TaggedLabel(QWidget *owner, int id, const QRect &where);
QLabel *TaggedLabel(QWidget *owner, int id, const QString &designCaption, const QRect &where);
// A control of type T at a place, tagged with a text id.
template <typename T>
T *Tagged(QWidget *owner, int id, const QRect &where)
{
    auto *control = new T(owner);
    SetTextId(control, id);
    control->setGeometry(where);
    return control;
}

// Marks a tab widget whose tabs name themselves: LocalizeForm leaves its tab
// texts alone (it gives the main window's tabs theirs).
void KeepOwnTabTexts(QTabWidget *tabs);

// The tagged id, or -1.
int TextIdOf(const QObject *object);

// Sets the caption of a button, label, frame or window.
void SetCaption(QWidget *widget, const QString &text);
QString CaptionOf(const QWidget *widget);

// Font face of text 20 for the window and every control (sizes as designed);
// the window's caption from the table when it has its id; in Japanese every
// tagged control's caption and the main window's tab captions from the table.
void LocalizeForm(QWidget *window);

// The window font of the designs: face of text 20, 9 points.
void ApplyDesignFont(QWidget *window);

// Qt's own texts (the buttons of message boxes, the file and folder pickers)
// in the program's language: Qt's Japanese translations while it is
// Japanese, Qt's English otherwise.
void ApplyToolkitLanguage();

// Registers installed fonts that stand in for the designs' faces.
void RegisterFontSubstitutes();

}  // namespace vt27
