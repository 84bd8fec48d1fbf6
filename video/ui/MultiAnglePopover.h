#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class QLabel;

// The one hover popover of the angle dots: a small dark bubble with a white label beside the dot it is shown for
// (`connectedObject`). Showing it for another dot moves and refills it. It never takes the focus and closes when
// the analyst clicks elsewhere.
class MultiAnglePopover : public QWidget {
    Q_OBJECT
public:
    static MultiAnglePopover& shared();

    // Shows `text` next to `rect` of `view`, on `edge` (the left edge: the bubble ends where the dot begins).
    void show(const QString& text, const QRect& rect, QWidget* view, Qt::Edge edge, QObject* connected);
    QObject* connectedObject() const { return m_connected; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MultiAnglePopover();

    QLabel* m_label = nullptr;
    QPointer<QObject> m_connected;
};
