#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QAbstractScrollArea;
class QScrollBar;

// Scroll areas that scroll together: a move of one's bar moves the partners' bar of the same direction, without
// passing the move on again. A partner that is gone is skipped. Main thread.
class ScrollViewSync : public QObject {
    Q_OBJECT
public:
    explicit ScrollViewSync(QObject* parent = nullptr);

    // Both areas follow each other in that direction.
    void connectAreas(QAbstractScrollArea* first, QAbstractScrollArea* second, Qt::Orientation orientation);
    // Forgets every partner.
    void disconnectAll();

private:
    void follow(QScrollBar* from, QScrollBar* to);

    std::vector<QMetaObject::Connection> m_connections;
    bool m_syncing = false;
};
