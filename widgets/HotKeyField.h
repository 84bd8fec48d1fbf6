#pragma once

#include "services/HotKey.h"

#include <QLineEdit>
#include <QtGlobal>

#include <optional>

class HotKeyField;

// Told of every hot key a field records or clears.
class HotKeyFieldDelegate {
public:
    virtual ~HotKeyFieldDelegate() = default;
    // `hotKey` is nothing when the user cleared the field with Delete or Forward Delete.
    virtual void hotKeyDidChange(HotKeyField& field, const std::optional<HotKey>& hotKey) = 0;
};

// A field in which the user records a key combination for a tagging button, a preference action or an angle
// layout. Typed characters never enter it: a key press empties it, the release records the key with its
// modifiers and shows it with key symbols and names (KeyNames::displayText). Delete and Forward Delete clear it;
// Escape is refused unless allowed; Tab and Shift+Tab are recorded instead of moving the focus. Recording ends the
// editing (the field gives up the focus, the text stays). Key codes and flags are the Mac's (platform/KeyCodes).
class HotKeyField : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool allowEscapeKey READ allowEscapeKey WRITE setAllowEscapeKey)
public:
    explicit HotKeyField(QWidget* parent = nullptr);

    bool allowEscapeKey() const { return m_allowEscapeKey; }
    void setAllowEscapeKey(bool allow) { m_allowEscapeKey = allow; }

    std::optional<quint16> keyCode() const { return m_keyCode; }
    std::optional<quint64> modifierFlags() const { return m_modifierFlags; }

    // Not owned; it must outlive the field or be cleared first.
    HotKeyFieldDelegate* hotKeyDelegate() const { return m_hotKeyDelegate; }
    void setHotKeyDelegate(HotKeyFieldDelegate* delegate) { m_hotKeyDelegate = delegate; }

    // Shows a stored binding (nothing empties the field); the delegate is not told.
    void setHotKey(const std::optional<HotKey>& hotKey);
    // The binding shown, or nothing without a key code. Without stored flags the modifiers held right now count.
    std::optional<HotKey> hotKey() const;

    // Record plain Tab and Shift+Tab; the delegate is told, the editing goes on.
    void captureTab();
    void captureBacktab();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void recordKeyRelease(const QKeyEvent& event);
    void record(const QString& text, quint16 keyCode, quint64 modifierFlags, bool endsEditing);
    void tell(const std::optional<HotKey>& hotKey);
    void endEditing();

    bool m_allowEscapeKey = false;
    std::optional<quint16> m_keyCode;
    std::optional<quint64> m_modifierFlags;
    HotKeyFieldDelegate* m_hotKeyDelegate = nullptr;
    // The press of Tab or Shift+Tab was recorded already; its release records nothing more.
    bool m_tabCaptured = false;
    // The key whose press the field saw last; only its release records.
    int m_pressedKey = 0;
};
