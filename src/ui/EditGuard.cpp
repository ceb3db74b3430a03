/*
 * Blocks pasting and the context menu in a widget with an event filter child named
 * "vt27EditGuard". The name lets InstallEditGuard find an existing guard instead of adding a
 * second one. It also lets RemoveEditGuard find the filter, delete it and restore the default
 * context menu policy. Other keys and mouse buttons pass through untouched.
 */
#include "ui/EditGuard.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace vt27 {

namespace {

class EditGuardFilter final : public QObject {
public:
    explicit EditGuardFilter(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("vt27EditGuard")); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ContextMenu:
            return true;
        // Accepting the ShortcutOverride keeps the paste keys from firing an application shortcut;
        // the KeyPress that follows is then swallowed as well.
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool shiftInsert = key->key() == Qt::Key_Insert && (key->modifiers() & Qt::ShiftModifier);
            if (key->matches(QKeySequence::Paste) || shiftInsert) {
                event->accept();
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            // Both the press and the release of the middle button are swallowed, which stops the
            // selection paste it triggers on X11.
            return static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton;
        default:
            return false;
        }
    }
};

EditGuardFilter *FindGuard(const QWidget *box)
{
    // Direct children only, so a guard on a child widget is not found for its parent.
    return box->findChild<EditGuardFilter *>(QStringLiteral("vt27EditGuard"), Qt::FindDirectChildrenOnly);
}

}  // namespace

void InstallEditGuard(QWidget *box)
{
    if (!box || FindGuard(box))
        return;
    box->installEventFilter(new EditGuardFilter(box));
    box->setContextMenuPolicy(Qt::PreventContextMenu);
}

void RemoveEditGuard(QWidget *box)
{
    if (!box)
        return;
    if (EditGuardFilter *guard = FindGuard(box)) {
        box->removeEventFilter(guard);
        delete guard;
        box->setContextMenuPolicy(Qt::DefaultContextMenu);
    }
}

bool HasEditGuard(const QWidget *box)
{
    return box && FindGuard(box) != nullptr;
}

}  // namespace vt27
