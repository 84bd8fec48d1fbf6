#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;

// The question Delete asks for an animated drawing or one that began earlier: remove it, end it now and hide it,
// or stop its animation and keep it to the end; with several drawings shown, a box applies the answer to all.
class DrawingRemoveDialog : public QDialog {
    Q_OBJECT
public:
    enum class Choice { remove, endAndHide, endAndKeep, cancel };

    DrawingRemoveDialog(bool offerAll, QWidget* parent);

    // None without the box.
    QCheckBox* applyToAll() const { return m_applyToAll; }
    QPushButton* button(Choice choice) const { return m_buttons[static_cast<int>(choice)]; }
    // Opens window-modal; the completion runs once, with the choice and whether the box was on.
    static DrawingRemoveDialog* open(
        bool offerAll, QWidget* parent, std::function<void(Choice choice, bool applyToAll)> completion);

private:
    QCheckBox* m_applyToAll = nullptr;
    QPushButton* m_buttons[4] {};
    Choice m_choice = Choice::cancel;
};
