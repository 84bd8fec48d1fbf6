/*
 * Paints search matches over a PDF view and works out where each page lies in its viewport.
 * pageRects is the base of it all: it rebuilds the view's layout from zoom, margins, spacing and
 * scroll position, and both the painting and reveal scale page points through its rectangles.
 * Nothing of that geometry is stored, so a scroll, zoom or resize needs only a repaint. The
 * matches stay in page points and are replaced as a whole by setMatches.
 */
#include "app/ui/HelpMatchOverlay.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

HelpMatchOverlay::HelpMatchOverlay(QPdfView* view)
    : QWidget(view->viewport())
    , m_view(view)
{
    setObjectName(QStringLiteral("helpMatchOverlay"));
    // The layer covers the whole viewport, so without this the pointer would never reach the view
    // or the link handling on its viewport.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Nothing is filled in behind the matches, which leaves the page below visible.
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(view->viewport()->rect());
    view->viewport()->installEventFilter(this);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    // By name: a member-pointer connection would refer to QPdfView's meta-object, data of the PDF library that is
    // bound only at the help's first use.
    connect(view, SIGNAL(zoomFactorChanged(qreal)), this, SLOT(update()));
    // A child widget made after its parent is on screen stays hidden until it is shown.
    show();
}

// m_byPage holds indexes into m_matches, so the two must be rebuilt together. Matches on pages 3,
// 3 and 7 give 3: {0, 1} and 7: {2}.
void HelpMatchOverlay::setMatches(std::vector<Match> matches)
{
    m_matches = std::move(matches);
    m_byPage.clear();
    for (std::size_t index = 0; index < m_matches.size(); ++index)
        m_byPage[m_matches[index].page].push_back(index);
    update();
}

bool HelpMatchOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        setGeometry(m_view->viewport()->rect());
    return QWidget::eventFilter(watched, event);
}

// The map is empty until the document is ready, and in single page mode it holds the current page
// alone, so callers have to expect a page to be absent.
std::map<int, QRectF> HelpMatchOverlay::pageRects() const
{
    // As the view lays out its pages: sizes at the screen's resolution and the zoom mode, stacked with the
    // view's spacing inside its margins, centred across the wider of the pages and the viewport.
    std::map<int, QRectF> rects;
    const QPdfDocument* document = m_view->document();
    if (!document || document->status() != QPdfDocument::Status::Ready)
        return rects;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A point is 1/72 inch: at 96 dots per inch the factor is 1.333, and a page 600 points wide
    // takes 800 pixels.
    const qreal resolution = (screen ? screen->logicalDotsPerInch() : 72.0) / 72.0;
    const QMargins margins = m_view->documentMargins();
    const QSize viewport = m_view->viewport()->size();
    const bool single = m_view->pageMode() == QPdfView::PageMode::SinglePage;
    const int first = single ? m_view->pageNavigator()->currentPage() : 0;
    const int end = single ? first + 1 : document->pageCount();
    std::map<int, QSize> sizes;
    int totalWidth = 0;
    for (int page = first; page < end; ++page) {
        QSize size;
        const QSizeF points = document->pagePointSize(page);
        switch (m_view->zoomMode()) {
        case QPdfView::ZoomMode::Custom:
            size = (points * resolution * m_view->zoomFactor()).toSize();
            break;
        // The size is rounded to whole pixels before it is fitted. A page of 800 pixels in a
        // viewport of 1012 with margins of 6 on both sides gets the factor 1000 / 800 = 1.25. The
        // lower bound of 1 avoids dividing by zero for a page without width.
        case QPdfView::ZoomMode::FitToWidth: {
            size = (points * resolution).toSize();
            const qreal factor
                = qreal(viewport.width() - margins.left() - margins.right()) / qreal(std::max(size.width(), 1));
            size *= factor;
            break;
        }
        case QPdfView::ZoomMode::FitInView: {
            const QSize target(viewport.width() - margins.left() - margins.right(),
                viewport.height() - margins.top() - margins.bottom());
            size = (points * resolution).toSize().scaled(target, Qt::KeepAspectRatio);
            break;
        }
        }
        totalWidth = std::max(totalWidth, size.width());
        sizes[page] = size;
    }
    // The widest page sets the width for all of them, hence the separate loop before any page is
    // placed.
    totalWidth += margins.left() + margins.right();
    const QPoint scrolled(m_view->horizontalScrollBar()->value(), m_view->verticalScrollBar()->value());
    int y = margins.top();
    for (int page = first; page < end; ++page) {
        const QSize size = sizes[page];
        // With pages 800 and 600 wide, margins of 6 and a viewport of 700, the total is 812 and
        // the pages start at x = 6 and x = 106.
        const int x = (std::max(totalWidth, viewport.width()) - size.width()) / 2;
        // Taking off the scroll position turns places in the whole layout into viewport pixels, so
        // pages scrolled past have negative tops.
        rects[page] = QRectF(QPointF(x, y) - scrolled, QSizeF(size));
        y += size.height() + m_view->pageSpacing();
    }
    return rects;
}

// Does nothing for a page without a rectangle or a size. The rectangles already include the
// scrolling, so the distance is added to the bar's present value: a place at 324 in a viewport 600
// high with fromTop 0.04 scrolls on by 324 - 24 = 300. The bar keeps to its range, so a place near
// the manual's end may rest lower.
void HelpMatchOverlay::reveal(int page, const QRectF& bounds, qreal fromTop)
{
    const auto rects = pageRects();
    const auto found = rects.find(page);
    const QPdfDocument* document = m_view->document();
    if (found == rects.end() || !document)
        return;
    const QSizeF points = document->pagePointSize(page);
    if (points.height() <= 0 || points.width() <= 0)
        return;
    const qreal top = found->second.top() + bounds.top() * found->second.height() / points.height();
    const qreal left = found->second.left() + bounds.left() * found->second.width() / points.width();
    QScrollBar* vertical = m_view->verticalScrollBar();
    QScrollBar* horizontal = m_view->horizontalScrollBar();
    vertical->setValue(vertical->value() + int(top - m_view->viewport()->height() * fromTop));
    if (left < 0 || left + bounds.width() > m_view->viewport()->width())
        horizontal->setValue(horizontal->value() + int(left - m_view->viewport()->width() / 3.0));
}

// Only pages that touch the viewport have their matches scaled, which keeps a repaint cheap
// however many matches the manual has. On a page of 600 points drawn 1200 pixels wide, a match 60
// points from the left and 30 wide comes out 120 pixels in and 60 wide.
std::vector<QRectF> HelpMatchOverlay::visibleMatchRects() const
{
    std::vector<QRectF> shown;
    const QPdfDocument* document = m_view->document();
    if (!document || m_matches.empty())
        return shown;
    const QRectF area(QPointF(0, 0), QSizeF(size()));
    for (const auto& [page, rect] : pageRects()) {
        if (!rect.intersects(area))
            continue;
        const auto shownOnly = [&area](const QRectF& match) { return match.intersects(area); };
        const auto onPage = m_byPage.find(page);
        if (onPage == m_byPage.end())
            continue;
        const QSizeF points = document->pagePointSize(page);
        if (points.width() <= 0 || points.height() <= 0)
            continue;
        const qreal sx = rect.width() / points.width();
        const qreal sy = rect.height() / points.height();
        for (std::size_t index : onPage->second) {
            const QRectF bounds = m_matches[index].bounds;
            const QRectF match(rect.left() + bounds.left() * sx, rect.top() + bounds.top() * sy, bounds.width() * sx,
                bounds.height() * sy);
            if (shownOnly(match))
                shown.push_back(match);
        }
    }
    return shown;
}

// One brush serves the whole layer, with its colour taken from the first match.
void HelpMatchOverlay::paintEvent(QPaintEvent* event)
{
    if (m_matches.empty())
        return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setPen(Qt::NoPen);
    // A see-through fill: the words stay readable under it.
    QColor color = m_matches.front().color;
    color.setAlphaF(0.45f);
    painter.setBrush(color);
    // A pixel more on each side keeps the fill from ending right at the letters.
    for (const QRectF& rect : visibleMatchRects())
        painter.drawRect(rect.adjusted(-1, -1, 1, 1));
}
