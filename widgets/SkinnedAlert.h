#pragma once

#include "platform/AlertStyle.h"
#include "platform/ModalResponse.h"
#include "platform/NotificationCenter.h"

#include <QColor>
#include <QMessageBox>

#include <functional>
#include <optional>
#include <utility>

class HelpButton;

// The application's alert: a message, buttons answering ModalResponse::firstButton and on in the
// order they were added, a style, and an optional accessory view with an input control that the
// readers below find by its interface identifier (objectName). Main thread only.
//
// Tests answer alerts with setTestResponder: it is called on every alert once it is on screen, so a
// test can read it, type into it and press its buttons as a user would.
class SkinnedAlert : public QMessageBox {
    Q_OBJECT
public:
    // Takes the current skin's palette and follows every skin change while it is open.
    explicit SkinnedAlert(QWidget* parent = nullptr);
    ~SkinnedAlert() override;

    QPushButton* addButtonWithTitle(const QString& title);
    QList<QPushButton*> alertButtons() const { return m_buttons; }
    // The button Return presses (the first one unless set); index 0 is the first button.
    void setDefaultButtonIndex(int index);
    // Presses the button as a click would; index 0 is the first button.
    void pressButton(int index);
    // The button calls `action` instead of ending the alert.
    void setButtonAction(int index, std::function<void()> action);

    void setAlertStyle(AlertStyle style);
    AlertStyle alertStyle() const { return m_style; }

    // Replaces the accessory view, taking ownership; null removes it.
    void setAccessoryView(QWidget* view);
    QWidget* accessoryView() const { return m_accessory; }
    // Shows a help button in the alert's corner that opens the manual at the anchor's topic (blank: where it
    // was); the alert stays open.
    void setHelpAnchor(const QString& anchor);
    std::optional<QString> helpAnchor() const { return m_helpAnchor; }
    HelpButton* helpButton() const { return m_helpButton; }

    // The control that takes the keyboard focus when the alert opens.
    void setInitialFocus(QWidget* widget) { m_initialFocus = widget; }

    int runModal();
    // Shows the alert as a sheet on `window` (window-modal) and returns at once; the alert owns itself
    // from then on and is deleted after `completion` ran with the answer.
    void beginSheet(QWidget* window, std::function<void(int answer)> completion);
    // Ends the alert with `response`, as the code that began a sheet does.
    void endAlert(int response);
    // Ends the alert from code, modal or sheet, without a button.
    void dismiss() { endAlert(ModalResponse::stop); }
    // The sheet currently shown on `window`, if any.
    static SkinnedAlert* attachedSheet(QWidget* window);
    static void endSheet(QWidget* window, int response);
    int response() const { return m_response; }

    // Accessory builders.
    void addTextFieldAccessory(const QString& text);
    void addNumberFieldAccessory(float value);
    void addPopUpAccessory(const QStringList& titles);
    // A text area with a "Close the dialog on return" check box that follows the setting
    // "closeDialogOnReturn": when it is on, Return presses the first button and Shift-Return
    // inserts a new line.
    void addTextAreaAccessory(const QString& text);

    // Accessory readers: nothing, black or 0 when the control is missing or of another kind.
    std::optional<QString> accessoryStrings() const;
    QColor accessoryColor() const;
    float accessoryFloat() const;
    std::pair<std::optional<double>, std::optional<double>> accessoryNumbers() const;
    std::optional<int> selectedPopUpIndex() const;

    // Numbers as the accessories show and read them: current locale, group separators, fractions.
    static QString formattedNumber(double value);
    static double parsedNumber(const QString& text);

    using Responder = std::function<void(SkinnedAlert& alert)>;
    static void setTestResponder(Responder responder);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buttonClicked(QAbstractButton* button);
    void placeAccessory();

    QList<QPushButton*> m_buttons;
    std::vector<std::function<void()>> m_actions;
    AlertStyle m_style = AlertStyle::warning;
    QWidget* m_accessory = nullptr;
    QWidget* m_initialFocus = nullptr;
    HelpButton* m_helpButton = nullptr;
    std::optional<QString> m_helpAnchor;
    QWidget* m_textArea = nullptr;
    int m_response = 0;
    bool m_ended = false;
    bool m_isSheet = false;
    ObserverToken m_skinObserver;
};
