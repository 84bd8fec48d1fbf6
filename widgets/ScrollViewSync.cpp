/*
 * Keeps the scroll bars of two areas at the same value in one orientation. Each pair gets a link
 * in both directions, and all links share one flag that stops them from answering each other. The
 * connections are stored so that they can be undone together.
 */
#include "widgets/ScrollViewSync.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

ScrollViewSync::ScrollViewSync(QObject* parent)
    : QObject(parent)
{
}

void ScrollViewSync::connectAreas(QAbstractScrollArea* first, QAbstractScrollArea* second, Qt::Orientation orientation)
{
    const auto bar = [orientation](QAbstractScrollArea* area) {
        return orientation == Qt::Horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
    };
    follow(bar(first), bar(second));
    follow(bar(second), bar(first));
}

void ScrollViewSync::follow(QScrollBar* from, QScrollBar* to)
{
    QPointer<QScrollBar> target(to);
    m_connections.push_back(connect(from, &QScrollBar::valueChanged, this, [this, target](int value) {
        if (m_syncing || !target)
            return;
        // `setValue` triggers the opposite link at once. Without the flag, a target that stops at
        // its maximum of 80 would pull a source at 100 back to 80.
        m_syncing = true;
        target->setValue(value);
        m_syncing = false;
    }));
    // A partner whose range grows later (its rows laid out after ours) takes the position it missed.
    m_connections.push_back(
        connect(to, &QScrollBar::rangeChanged, this, [this, source = QPointer<QScrollBar>(from), target] {
            if (m_syncing || !source || !target)
                return;
            m_syncing = true;
            // If the source is at 500 while the target ends at 300, the target waits at 300 and
            // moves to 500 once its range allows it.
            target->setValue(source->value());
            m_syncing = false;
        }));
}

void ScrollViewSync::disconnectAll()
{
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
}
