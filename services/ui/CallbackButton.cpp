#include "services/ui/CallbackButton.h"

CallbackButton::CallbackButton(QWidget* parent)
    : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, &CallbackButton::callCallback);
}

void CallbackButton::callCallback()
{
    if (!callback)
        return;
    // The callback may replace itself or release the button's owner: it runs from a copy.
    const auto run = callback;
    run();
}
