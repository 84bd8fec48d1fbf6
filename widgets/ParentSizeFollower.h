#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Calls back when a widget gets another parent or its parent is resized: for canvases that grow with what they are
// shown in. Owned by the widget it follows.
class ParentSizeFollower : public QObject {
public:
    ParentSizeFollower(QWidget* widget, std::function<void()> changed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* parent);

    QWidget* m_widget;
    QPointer<QWidget> m_parent;
    std::function<void()> m_changed;
};
