#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <map>
#include <vector>

class QPdfView;

// Paints the matches of a help search over the manual: a see-through layer on the PDF view's viewport that
// follows its scrolling, zoom and size. Qt's PDF view of this version has no search highlights of its own, so
// the pages' places are worked out as the view lays them out. Main thread only.
class HelpMatchOverlay : public QWidget {
    Q_OBJECT
public:
    struct Match {
        int page = 0;
        // In the page's points.
        QRectF bounds;
        QColor color;
    };

    explicit HelpMatchOverlay(QPdfView* view);

    void setMatches(std::vector<Match> matches);
    const std::vector<Match>& matches() const { return m_matches; }
    // The rectangles of the matches now in view, in viewport pixels.
    std::vector<QRectF> visibleMatchRects() const;
    // Scrolls the view so that the rectangle (in the page's points) shows `fromTop` of the way down the viewport
    // (a third by default).
    void reveal(int page, const QRectF& bounds, qreal fromTop = 1.0 / 3.0);
    // Where the view lays each page, in viewport pixels (scrolling applied).
    std::map<int, QRectF> pageRects() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPdfView* m_view;
    std::vector<Match> m_matches;
    // The matches of each page, as indexes into m_matches.
    std::map<int, std::vector<std::size_t>> m_byPage;
};
