#pragma once

#include <QComboBox>

#include <functional>

// A pop-up that runs its callback when the user (or code) chooses another item.
class CallbackPopUpButton : public QComboBox {
public:
    explicit CallbackPopUpButton(QWidget* parent = nullptr);

    std::function<void(CallbackPopUpButton& button)> callback;
};
