#pragma once

#include <QFrame>
#include <QPointer>
#include <QRect>

#include <optional>

class QEvent;
class QLabel;

// The one small window that shows the tooltips of the tooltip controls at once on hover instead of after the
// platform's delay, placed outside the bar of controls that holds the control. Made on first use, never released;
// it shows at most one tooltip, and entering another control moves it there. Main thread only.
class NSButtonTooltipPopover : public QFrame {
    Q_OBJECT
public:
    // Where the popover opens beside its anchor: 0 left, 1 above, 2 right (the default), 3 below.
    enum Edge : unsigned { minX = 0, minY = 1, maxX = 2, maxY = 3 };

    static NSButtonTooltipPopover& shared();

    // The control whose tooltip is showing.
    QWidget* connectedObject() const { return m_connectedObject.data(); }
    const QRect& anchor() const { return m_anchor; }
    QString text() const;

    // Shows `text` beside `rect` (in `positioningView`'s coordinates) at `edge`, for `control`.
    void showTooltip(const QString& text, QWidget* control, QWidget* positioningView, const QRect& rect, unsigned edge);

    // The anchor of a control's tooltip in its parent's coordinates: across the whole parent along one axis, so
    // that the popover opens outside the bar and not over the neighbours.
    static QRect anchorRect(const QWidget& control, unsigned edge);
    // The hover handling the tooltip controls share, run from their event(): takes a tooltip set on the control
    // into `text` (the platform never shows it), swallows the platform's tooltip, and shows the popover on enter
    // and hides it on leave. False when the event is the control's own business.
    static bool handleControlEvent(QWidget& control, QEvent* event, std::optional<QString>& text, unsigned edge);

private:
    NSButtonTooltipPopover();

    QPointer<QWidget> m_connectedObject;
    QLabel* m_label = nullptr;
    QRect m_anchor;
};
