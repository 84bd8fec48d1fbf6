/*
 * Forwards each change of the current index to the callback held at that moment, if there is one.
 */
#include "services/ui/CallbackPopUpButton.h"

CallbackPopUpButton::CallbackPopUpButton(QWidget* parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (callback)
            callback(*this);
    });
}
