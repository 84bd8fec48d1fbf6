#pragma once

#include <QTableView>

#include <functional>

// A table that runs a function object when a row is clicked, instead of a target's slot; without one nothing
// happens.
class CallbackTableView : public QTableView {
    Q_OBJECT
public:
    explicit CallbackTableView(QWidget* parent = nullptr);

    std::function<void()> callback;
    void callCallback();
};
