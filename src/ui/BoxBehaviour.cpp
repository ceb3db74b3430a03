/*
 * Gives line edits their focus habits through FocusFilter objects, which are children of the box
 * and installed as its event filters. The free functions create these children, run them or delete
 * them. A typing limit is kept as a dynamic property on the box, so that text set later can widen
 * maxLength to fit a longer value. ApplyFocusLossRules finds the filters among the focused box's
 * children and calls their focus-out actions directly.
 */
#include "ui/BoxBehaviour.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <QVariant>

namespace vt27 {

namespace {

// Parented to the box, so it is deleted with it; either action may be empty, and an empty one is
// skipped.
class FocusFilter final : public QObject {
public:
    void runFocusLoss()
    {
        if (m_out)
            m_out();
    }

    FocusFilter(QLineEdit *box, std::function<void()> onIn, std::function<void()> onOut)
        : QObject(box), m_box(box), m_in(std::move(onIn)), m_out(std::move(onOut))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A zero-delay timer with the box as context runs the action after the current event is
        // handled, and drops it if the box is gone.
        if (event->type() == QEvent::FocusIn && m_in) {
            // After the mouse press has placed the cursor.
            QTimer::singleShot(0, m_box, m_in);
        } else if (event->type() == QEvent::FocusOut && m_out) {
            m_out();
        }
        // Returning false lets the box still receive its own focus events.
        return false;
    }

private:
    QLineEdit *m_box;
    std::function<void()> m_in;
    std::function<void()> m_out;
};

}  // namespace

namespace {
constexpr char kTypingLimit[] = "vt27TypingLimit";

// Never below the text already there: a smaller maximum would cut it.
void FitLimit(QLineEdit *box, int length)
{
    bool ok = false;
    // ok is false when SetTypingLimit was never called, so boxes without a limit keep their
    // maxLength.
    const int limit = box->property(kTypingLimit).toInt(&ok);
    if (ok)
        box->setMaxLength(std::max(limit, length));
}
}  // namespace

void SetTypingLimit(QLineEdit *box, int length)
{
    box->setProperty(kTypingLimit, length);
    // Example: a limit of 5 with "123456" already shown gives maxLength 6, so the text is not cut.
    box->setMaxLength(std::max(length, int(box->text().size())));
    // Once the user shortens an over-long value, typing is limited again.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) { FitLimit(box, int(text.size())); });
}

void SetBoxText(QLineEdit *box, const QString &text)
{
    FitLimit(box, int(text.size()));
    box->setText(text);
}

void ApplyFocusLossRules(QWidget *window)
{
    QWidget *focused = window ? window->focusWidget() : nullptr;
    auto *box = qobject_cast<QLineEdit *>(focused);
    if (!box)
        return;
    for (QObject *child : box->children()) {
        // Only FocusFilter children are run, in the box's child order; the select-all filters have
        // no out action and do nothing.
        if (auto *filter = dynamic_cast<FocusFilter *>(child))
            filter->runFocusLoss();
    }
}

void DropFocusHandlers(QWidget *window)
{
    for (QLineEdit *box : window->findChildren<QLineEdit *>()) {
        const QObjectList children = box->children();   // a copy: deleting changes the list
        for (QObject *child : children) {
            if (dynamic_cast<FocusFilter *>(child))
                delete child;
        }
    }
}

void SelectAllOnFocus(QLineEdit *box)
{
    box->installEventFilter(new FocusFilter(box, [box] { box->selectAll(); }, {}));
}

void NormalizeOnFocusLoss(QLineEdit *box, std::function<QString(const QString &)> rule)
{
    // The box is only rewritten when the rule changes the text, and through SetBoxText, so the
    // limit widens before setText could cut it.
    box->installEventFilter(new FocusFilter(box, {}, [box, rule] {
        const QString text = rule(box->text());
        if (text != box->text())
            SetBoxText(box, text);
    }));
}

void OnFocusLoss(QLineEdit *box, std::function<void()> handler)
{
    box->installEventFilter(new FocusFilter(box, {}, std::move(handler)));
}

}  // namespace vt27
