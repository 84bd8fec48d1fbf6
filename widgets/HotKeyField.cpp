#include "widgets/HotKeyField.h"

#include "platform/KeyCodes.h"
#include "platform/KeyNames.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

using Key = KeyCodes::Key;
using Flag = KeyCodes::Flag;

namespace {

// Modifier keys change the flags of the next key; on their own they are not a binding.
bool isModifierKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

bool isTab(int qtKey)
{
    return qtKey == Qt::Key_Tab || qtKey == Qt::Key_Backtab;
}

} // namespace

HotKeyField::HotKeyField(QWidget* parent)
    : QLineEdit(parent)
{
    setAcceptDrops(false);
    // Text that arrives other than by keys (paste, drops) is not a binding.
    connect(this, &QLineEdit::textEdited, this, [this] { clear(); });
}

void HotKeyField::setHotKey(const std::optional<HotKey>& hotKey)
{
    if (hotKey) {
        setText(hotKey->stringValue().value_or(QString()));
        m_keyCode = hotKey->keyCode();
        m_modifierFlags = hotKey->modifierFlags();
    } else {
        clear();
        m_keyCode.reset();
        m_modifierFlags.reset();
    }
}

std::optional<HotKey> HotKeyField::hotKey() const
{
    if (!m_keyCode)
        return std::nullopt;
    const quint64 flags = m_modifierFlags.value_or(KeyCodes::modifierFlags(QGuiApplication::queryKeyboardModifiers()));
    return HotKey::recorded(text(), m_keyCode, flags);
}

void HotKeyField::captureTab()
{
    record(KeyNames::displayText(Key::Tab, 0), Key::Tab, 0, false);
}

void HotKeyField::captureBacktab()
{
    record(KeyNames::displayText(Key::Tab, Flag::Shift), Key::Tab, Flag::Shift, false);
}

bool HotKeyField::event(QEvent* event)
{
    // Every key is a candidate binding: no shortcut of the window may take it first.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void HotKeyField::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    if (isModifierKey(event->key()) || !KeyCodes::stroke(*event))
        return;
    // A refused Escape leaves the field as it was.
    if (!m_allowEscapeKey && KeyCodes::keyCode(event->key(), event->modifiers()) == Key::Escape)
        return;
    m_tabCaptured = false;
    m_pressedKey = event->key();
    clear();
}

void HotKeyField::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    if (event->isAutoRepeat() || isModifierKey(event->key()))
        return;
    if (isTab(event->key()) && m_tabCaptured) {
        m_tabCaptured = false;
        return;
    }
    // The release of a key pressed elsewhere (the Return that closed an alert over the field) is no binding.
    if (event->key() != m_pressedKey)
        return;
    m_pressedKey = 0;
    recordKeyRelease(*event);
}

bool HotKeyField::focusNextPrevChild(bool next)
{
    if (next)
        captureTab();
    else
        captureBacktab();
    m_tabCaptured = true;
    return true;
}

void HotKeyField::inputMethodEvent(QInputMethodEvent* event)
{
    event->accept();
}

void HotKeyField::recordKeyRelease(const QKeyEvent& event)
{
    const std::optional<KeyCodes::Stroke> stroke = KeyCodes::stroke(event);
    if (!stroke)
        return;
    if (stroke->keyCode == Key::Delete || stroke->keyCode == Key::ForwardDelete) {
        m_keyCode.reset();
        m_modifierFlags.reset();
        clear();
        tell(std::nullopt);
        endEditing();
        return;
    }
    if (stroke->keyCode == Key::Escape && !m_allowEscapeKey)
        return;
    // Caps Lock and the device bits are not part of a binding.
    const quint64 flags = stroke->modifierFlags & Flag::Compared;
    record(KeyNames::displayText(stroke->keyCode, flags), stroke->keyCode, flags, true);
}

void HotKeyField::record(const QString& text, quint16 keyCode, quint64 modifierFlags, bool endsEditing)
{
    m_keyCode = keyCode;
    m_modifierFlags = modifierFlags;
    setText(text);
    tell(HotKey::recorded(text, keyCode, modifierFlags));
    if (endsEditing)
        endEditing();
}

void HotKeyField::tell(const std::optional<HotKey>& hotKey)
{
    if (m_hotKeyDelegate)
        m_hotKeyDelegate->hotKeyDidChange(*this, hotKey);
}

void HotKeyField::endEditing()
{
    clearFocus();
}
