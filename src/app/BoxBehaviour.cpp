/*
 * Attaches focus behaviour to a line edit through an event filter that runs an optional callback
 * when the box gains the focus and another when it loses it. Each helper installs one new filter
 * whose parent is the box, so the filter is deleted together with the box, and several helpers can
 * be stacked on one box.
 */
#include "app/BoxBehaviour.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

namespace vt27 {

namespace {

// Holds the box and the two callbacks; an empty callback means that focus direction is ignored.
class FocusFilter final : public QObject {
public:
    FocusFilter(QLineEdit *box, std::function<void()> onIn, std::function<void()> onOut)
        : QObject(box), m_box(box), m_in(std::move(onIn)), m_out(std::move(onOut))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The focus-in callback is queued on the box with a zero delay, so it runs from the event
        // loop once the current event has been handled.
        if (event->type() == QEvent::FocusIn && m_in) {
            // After the mouse press has placed the cursor.
            QTimer::singleShot(0, m_box, m_in);
        } else if (event->type() == QEvent::FocusOut && m_out) {
            m_out();
        }
        // Returning false never consumes the event: the box still receives every focus event and
        // keeps its normal handling.
        return false;
    }

private:
    QLineEdit *m_box;
    std::function<void()> m_in;
    std::function<void()> m_out;
};

}  // namespace

void SelectAllOnFocus(QLineEdit *box)
{
    box->installEventFilter(new FocusFilter(box, [box] { box->selectAll(); }, {}));
}

void NormalizeOnFocusLoss(QLineEdit *box, std::function<QString(const QString &)> rule)
{
    // The rule gets the box's text when the focus leaves, and the result is written back only when
    // it differs, which avoids a needless setText on unchanged text.
    box->installEventFilter(new FocusFilter(box, {}, [box, rule] {
        const QString text = rule(box->text());
        if (text != box->text())
            box->setText(text);
    }));
}

void OnFocusLoss(QLineEdit *box, std::function<void()> handler)
{
    box->installEventFilter(new FocusFilter(box, {}, std::move(handler)));
}

}  // namespace vt27
