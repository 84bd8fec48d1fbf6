#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

class QLabel;

// The hover popover of the timeline canvas: a frameless tool tip window beside the pointer with a text of up to
// 300 points' width and, optionally, a 20 × 20 badge in its top right corner. It takes no mouse input.
class TimelinePopover : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumTextWidth = 300;

    explicit TimelinePopover(QWidget* parent = nullptr);

    QString content;
    QIcon icon;

    // Rebuilds the look from `content` and `icon`.
    void setContent();
    // Shows it beside the pointer at `pointer` (global): its top left corner 5 right of and 15 below it, or,
    // where the screen would cut it off, above the pointer and moved left, so that all of it stays in sight.
    void showBeside(const QPoint& pointer);
    const QString& shownText() const;
    bool showsIcon() const;

private:
    QLabel* m_label = nullptr;
    QLabel* m_badge = nullptr;
};
