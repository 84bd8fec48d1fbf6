#pragma once

#include "app/ui/HelpLinks.h"

#include <QColor>
#include <QModelIndex>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <vector>

class HelpMatchOverlay;
class HelpMenuViewController;
class QListWidget;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QSplitter;

// The manual with the results of a search below it. A search lists every case-insensitive match in the
// manual's order; previous and next step through them, wrapping at both ends, and each shown match also selects
// the help topic it lies in. Main thread only.
class HelpMainViewController : public QWidget {
    Q_OBJECT
public:
    struct SearchResult {
        int page = 0;
        int index = 0;
        int length = 0;
        // In the page's points.
        QRectF bounds;
        QString context;
        // The label of its page (empty when the page has none), read once per page.
        QString pageLabel;
        // What the match is painted with.
        QColor color;
    };

    explicit HelpMainViewController(QWidget* parent = nullptr);

    static constexpr int contextLength = 100;

    void setMenuViewController(HelpMenuViewController* menu) { m_menu = menu; }
    HelpMenuViewController* menuViewController() const { return m_menu; }

    // Shows the manual with its links; set once, before the window is shown.
    void loadManual(QPdfDocument* document, HelpLinks links = {});
    QPdfDocument* pdfDocument() const { return m_document; }
    QPdfView* pdfView() const { return m_pdfView; }
    QListWidget* searchResults() const { return m_searchResults; }
    QWidget* searchResultsPane() const { return m_resultsPane; }

    // Clears the previous matches and, for a text, finds every case-insensitive match over the next turns of the
    // event loop, a few pages a turn so that a long manual keeps the window responsive; each is reported to
    // didMatch, the end to didEndFind, which paints and lists them all.
    void search(const QString& text);
    bool isSearching() const { return m_findPage >= 0; }
    void didMatch(SearchResult match);
    void didEndFind();
    HelpMatchOverlay* matchOverlay() const { return m_overlay; }
    const std::vector<SearchResult>& instances() const { return m_instances; }
    int currentSearchResultIndex() const { return m_currentSearchResultIndex; }
    // The text of a result's row, or empty outside the list.
    QString searchResultCell(int row) const;
    void goToPrevious();
    void goToNext();

    // Shows the first topic, depth first, whose label contains `topic` (case-insensitive except in Chinese);
    // nothing when none does.
    void showOutlineItem(const QString& topic);
    QModelIndex findOutlineItem(const QModelIndex& entry, const QString& topic) const;
    static bool labelMatches(const QString& label, const QString& topic, const QString& languageCode);
    // The last topic, in the manual's order, that starts before `top` of `page` (in the page's points).
    QModelIndex outlineItemFor(int page, qreal top) const;

    // The link from one topic to another under a point of the manual's view (in viewport pixels), if any; a click
    // on it shows its topic.
    std::optional<HelpLinks::Link> linkAt(QPoint viewportPoint) const;
    const HelpLinks& links() const { return m_links; }
    void followLink(const HelpLinks::Link& link);

    // The page the manual shows now.
    int currentPage() const;
    void goToPage(int page, QPointF location, qreal zoom = 0);

    // The longest a turn of the search goes on before it lets the window answer.
    static constexpr int findTurnMilliseconds = 12;

signals:
    void findEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void searchResultSelected(int row);
    void findStep(int generation);

    QPdfDocument* m_document = nullptr;
    HelpMenuViewController* m_menu = nullptr;
    QSplitter* m_splitView = nullptr;
    QPdfView* m_pdfView = nullptr;
    QWidget* m_resultsPane = nullptr;
    QListWidget* m_searchResults = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    std::vector<SearchResult> m_instances;
    int m_currentSearchResultIndex = -1;
    HelpMatchOverlay* m_overlay = nullptr;
    HelpLinks m_links;
    // The link a press went down on: the release over the same link follows it.
    std::optional<HelpLinks::Link> m_pressedLink;
    QString m_findText;
    // The next page to search, -1 while no search runs.
    int m_findPage = -1;
    // Which search the queued turns belong to: a new search leaves the older turns without effect.
    int m_findGeneration = 0;
};
