#pragma once

#include "widgets/QorlViewController.h"

#include <QPointer>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// The general conditions, which the user accepts once before using the application: a text and an acceptance
// check box, shown as the accessory of an alert with "Continue" (enabled while the box is ticked) and "Quit".
// Main thread only.
class GeneralConditionsViewController : public QorlViewController {
    Q_OBJECT
public:
    // The version of the conditions that acceptance records.
    static constexpr int currentVersion = 1;
    // How the acceptance date is stored (local time).
    static constexpr const char* datePattern = "yyyy-MM-dd HH.mm.ss";

    enum class Answer {
        notAsked, // accepted before and not forced
        accepted, // Continue
        kept, // forced, Quit with the box still ticked: nothing changes
        quit, // the application must end
    };

    explicit GeneralConditionsViewController(QWidget* parent = nullptr);

    // Shows the conditions when they were not accepted before, or always when forced (then with the box ticked).
    // Continue stores the acceptance unless forced; Quit with the box unticked withdraws it. The caller ends the
    // application on Answer::quit.
    static Answer askAcceptance(bool force);
    static bool hasAccepted();

    QPlainTextEdit* textView() const { return m_textView; }
    QCheckBox* accepted() const { return m_accepted; }
    void setContinueButton(QPushButton* button);

    static QString conditionsText();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateContinueButton();

    QPlainTextEdit* m_textView = nullptr;
    QCheckBox* m_accepted = nullptr;
    QPointer<QPushButton> m_continueButton;
};
