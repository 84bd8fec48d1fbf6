#pragma once

#include <QPushButton>

#include <functional>

// A button that runs a function object when clicked, instead of a target's slot; without one a click does nothing.
class CallbackButton : public QPushButton {
    Q_OBJECT
public:
    explicit CallbackButton(QWidget* parent = nullptr);

    std::function<void()> callback;
    // The click: runs the callback once, the button kept alive meanwhile.
    void callCallback();
};
