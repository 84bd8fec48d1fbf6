#pragma once

#include <QModelIndex>
#include <QWidget>

class QPdfBookmarkModel;
class QPdfDocument;
class QTreeView;

// The manual's outline, its help topics; choosing one moves the manual to it. Main thread only.
class HelpMenuViewController : public QWidget {
    Q_OBJECT
public:
    explicit HelpMenuViewController(QWidget* parent = nullptr);

    void setDocument(QPdfDocument* document);
    QTreeView* menuView() const { return m_menuView; }
    QPdfBookmarkModel* outline() const { return m_outline; }

    // Selects the entry's row (expanding the outline) and scrolls to it; `moveManual` false leaves the manual
    // where it is.
    void selectTopic(const QModelIndex& entry, bool moveManual = true);

signals:
    // An entry was chosen: its page and place on the page.
    void topicSelected(int page, QPointF location, qreal zoom);

private:
    void moveTo(const QModelIndex& entry);

    QTreeView* m_menuView = nullptr;
    QPdfBookmarkModel* m_outline = nullptr;
    bool m_quiet = false;
};
