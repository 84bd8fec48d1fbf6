#include "services/ui/CallbackTableView.h"

CallbackTableView::CallbackTableView(QWidget* parent)
    : QTableView(parent)
{
    connect(this, &QTableView::clicked, this, &CallbackTableView::callCallback);
}

void CallbackTableView::callCallback()
{
    if (!callback)
        return;
    // The callback may replace itself: it runs from a copy.
    const auto run = callback;
    run();
}
