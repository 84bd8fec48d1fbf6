/*
 * Steers a few navigation keys to a window's KeyDownHandler before the focused widget gets them.
 * Events enter through the application-wide filter or through handleKeyDown; both ask routeFor,
 * which checks the key, then the focus, then the window, and a null answer leaves the event to its
 * normal path. The filter works from the receiver's window, handleKeyDown from the active one.
 */
#include "widgets/KeyMonitor.h"

#include "platform/KeyCodes.h"
#include "widgets/KeyDownHandler.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

KeyMonitor::KeyMonitor()
    : m_forKeyCodes { KeyCodes::Key::Escape, KeyCodes::Key::Tab, KeyCodes::Key::PageUp, KeyCodes::Key::PageDown }
{
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        m_installed = true;
    }
}

KeyMonitor::~KeyMonitor() = default;

bool KeyMonitor::isTextEntry(const QWidget* widget)
{
    if (!widget)
        return false;
    // A line edit or spin box counts even when read-only; the text edits below count only while
    // they can be edited.
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

KeyDownHandler* KeyMonitor::handlerOfWindow(QWidget* window)
{
    if (!window)
        return nullptr;
    // A missing central widget makes the cast give null, so the window itself is tried next.
    if (auto* mainWindow = qobject_cast<QMainWindow*>(window)) {
        if (auto* content = dynamic_cast<KeyDownHandler*>(mainWindow->centralWidget()))
            return content;
    }
    return dynamic_cast<KeyDownHandler*>(window);
}

namespace {

// The window and focused widget a key press belongs to: the receiver's window and that window's focus.
struct KeyTarget {
    QWidget* window = nullptr;
    QWidget* focus = nullptr;
};

KeyTarget targetOf(QWidget* receiver)
{
    KeyTarget target;
    target.window = receiver->window();
    // A window remembers its focus widget even while inactive, so this does not depend on which
    // window is active.
    target.focus = target.window->focusWidget();
    if (!target.focus)
        target.focus = receiver;
    return target;
}

} // namespace

KeyDownHandler* KeyMonitor::routeFor(const QKeyEvent& event, QWidget* window, const QWidget* focus) const
{
    const std::optional<quint16> keyCode = KeyCodes::keyCode(event.key(), event.modifiers());
    if (!keyCode || std::find(m_forKeyCodes.begin(), m_forKeyCodes.end(), *keyCode) == m_forKeyCodes.end())
        return nullptr;
    if (isTextEntry(focus))
        return nullptr;
    return handlerOfWindow(window);
}

bool KeyMonitor::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Qt also passes key events through window objects that are not widgets. Skipping those keeps
    // one press from being handled twice and makes the cast to QWidget below valid.
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType())
        return false;
    auto& keyEvent = static_cast<QKeyEvent&>(*event);
    const KeyTarget target = targetOf(static_cast<QWidget*>(watched));
    KeyDownHandler* handler = routeFor(keyEvent, target.window, target.focus);
    if (!handler)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Keeps a shortcut on the same key from taking it before the press reaches the handler.
        keyEvent.accept();
        return true;
    }
    // The press is consumed whether or not the handler accepts the event.
    handler->keyDown(keyEvent);
    return true;
}

bool KeyMonitor::handleKeyDown(QKeyEvent& event)
{
    QWidget* window = QApplication::activeWindow();
    // Without an active window both pointers are null and routeFor finds no handler.
    KeyDownHandler* handler = routeFor(event, window, window ? window->focusWidget() : nullptr);
    if (!handler)
        return false;
    handler->keyDown(event);
    return true;
}
