#pragma once
// Text box habits of the dialogs: the whole text selected when the box gets
// the focus, a rule applied when it loses the focus.

#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

namespace vt27 {

void SelectAllOnFocus(QLineEdit *box);
// On focus loss the box's text becomes rule(text).
void NormalizeOnFocusLoss(QLineEdit *box, std::function<QString(const QString &)> rule);
// On focus loss `handler` runs (filters installed later run first).
void OnFocusLoss(QLineEdit *box, std::function<void()> handler);

// A limit on what the user types, not on what the program puts in the box:
// a longer value set with SetBoxText is shown whole instead of being cut
// (a cut number reads back as another value).
void SetTypingLimit(QLineEdit *box, int length);
void SetBoxText(QLineEdit *box, const QString &text);

// Runs the focus-loss rules of the window's focused box now: a default button
// pressed with Enter acts while the box still has the focus.
void ApplyFocusLossRules(QWidget *window);

// Removes the focus habits of every box in the window. A window's destructor
// calls it first: the boxes lose the focus while the base class destroys
// them, when a handler may no longer touch the window's own members.
void DropFocusHandlers(QWidget *window);

}  // namespace vt27
