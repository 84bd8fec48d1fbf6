/*
 * Shows the help manual in a PDF view above a pane of search hits, and makes the manual's
 * page-to-page links clickable. loadManual takes the document with its links and joins up with the
 * outline menu if one was set beforehand. A search walks the pages in short timed turns, gathers
 * the hits in m_instances, then paints and lists them together. A change of the list's current row
 * is what brings a hit into view, whether it comes from a click, a button or the end of a search.
 * Topics and links reach their page through goToPage, with m_overlay telling where the pages lie
 * in the viewport.
 */
#include "app/ui/HelpMainViewController.h"

#include "app/ui/HelpMatchOverlay.h"
#include "app/ui/HelpMenuViewController.h"
#include "platform/Localized.h"
#include "services/Appearance.h"
#include "widgets/InterfaceIdentifier.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLocale>
#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfSelection>
#include <QPdfView>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
// Where a topic's heading comes to rest in the view: a little below its top edge.
constexpr qreal headingFromTop = 0.04;

// The part of the locale's name before the underscore: "zh_CN" gives "zh", and a name without an
// underscore comes back whole.
QString helpLanguage()
{
    const QString name = QLocale().name();
    return name.section(QLatin1Char('_'), 0, 0);
}

// Every white space and line break as one blank.
QString flattened(QString text)
{
    // One for one, so the length stays the same: a carriage return with its line feed becomes two
    // blanks.
    for (QChar& character : text) {
        if (character.isSpace())
            character = QLatin1Char(' ');
    }
    return text;
}
} // namespace

HelpMainViewController::HelpMainViewController(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HelpMainViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitView = new QSplitter(Qt::Vertical, this);
    m_pdfView = new QPdfView(m_splitView);
    m_pdfView->setObjectName(QStringLiteral("pdfView"));
    m_pdfView->setPageMode(QPdfView::PageMode::MultiPage);
    m_pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_resultsPane = new QWidget(m_splitView);
    auto* resultsLayout = new QVBoxLayout(m_resultsPane);
    resultsLayout->setContentsMargins(6, 4, 6, 6);
    auto* steps = new QHBoxLayout;
    m_previous = new QPushButton(localized("Previous", "help search button"), m_resultsPane);
    m_previous->setObjectName(QStringLiteral("goToPrev"));
    m_next = new QPushButton(localized("Next", "help search button"), m_resultsPane);
    m_next->setObjectName(QStringLiteral("goToNext"));
    steps->addWidget(m_previous);
    steps->addWidget(m_next);
    steps->addStretch(1);
    resultsLayout->addLayout(steps);
    m_searchResults = new QListWidget(m_resultsPane);
    m_searchResults->setObjectName(QLatin1String(InterfaceIdentifier::Cell::helpSearchItem));
    m_searchResults->setSelectionMode(QAbstractItemView::SingleSelection);
    resultsLayout->addWidget(m_searchResults);
    m_splitView->addWidget(m_pdfView);
    m_splitView->addWidget(m_resultsPane);
    m_splitView->setStretchFactor(0, 3);
    m_splitView->setStretchFactor(1, 1);
    m_resultsPane->hide();
    layout->addWidget(m_splitView);
    m_overlay = new HelpMatchOverlay(m_pdfView);
    // The pointer shows a hand over links.
    m_pdfView->viewport()->setMouseTracking(true);
    // The overlay filters the same viewport, and the filter installed last is asked first.
    // Whatever eventFilter swallows here does not get to the overlay, which needs the resize
    // events.
    m_pdfView->viewport()->installEventFilter(this);

    connect(m_previous, &QPushButton::clicked, this, &HelpMainViewController::goToPrevious);
    connect(m_next, &QPushButton::clicked, this, &HelpMainViewController::goToNext);
    // Clicks in the list, the two buttons and the end of a search all arrive here. Row -1 means
    // that no row is current and is passed over.
    connect(m_searchResults, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            searchResultSelected(row);
    });
}

// The document is kept as a plain pointer that later search turns read, so it has to outlive its
// use here. The menu is joined only if setMenuViewController was called earlier. The unique
// connection keeps a second load from making one chosen topic jump twice.
void HelpMainViewController::loadManual(QPdfDocument* document, HelpLinks links)
{
    m_document = document;
    m_links = std::move(links);
    m_pdfView->setDocument(document);
    if (m_menu) {
        m_menu->setDocument(document);
        connect(m_menu, &HelpMenuViewController::topicSelected, this, &HelpMainViewController::goToPage,
            Qt::UniqueConnection);
    }
}

// Turns a viewport pixel into the page's points by undoing the scale the page is drawn at. On a
// page of 600 points drawn 1000 pixels wide from x = 6, a pointer at x = 506 lies at 500 * 600 /
// 1000 = 300 points. Margins and the gaps between pages belong to no rectangle and give no link.
std::optional<HelpLinks::Link> HelpMainViewController::linkAt(QPoint viewportPoint) const
{
    if (!m_document || m_links.links().empty())
        return std::nullopt;
    for (const auto& [page, rect] : m_overlay->pageRects()) {
        if (!rect.contains(viewportPoint))
            continue;
        const QSizeF points = m_document->pagePointSize(page);
        if (rect.width() <= 0 || rect.height() <= 0)
            return std::nullopt;
        const QPointF onPage((viewportPoint.x() - rect.left()) * points.width() / rect.width(),
            (viewportPoint.y() - rect.top()) * points.height() / rect.height());
        return m_links.at(page, onPage);
    }
    return std::nullopt;
}

// The extra point still catches a topic whose place differs from the link's by a fraction: a
// target at 99.6 reaches a topic at 100, as 100 <= 100.6. selectTopic leads back to goToPage
// through the menu's topicSelected signal.
void HelpMainViewController::followLink(const HelpLinks::Link& link)
{
    // The topic that starts there, chosen in the outline as a click on it would; its place when it has none.
    const QModelIndex topic = outlineItemFor(link.targetPage, link.targetTop + 1);
    if (m_menu && topic.isValid()) {
        m_menu->selectTopic(topic, true);
        return;
    }
    goToPage(link.targetPage, QPointF(0, link.targetTop));
}

// Only the release that completes a click on a link is swallowed; the other events go on to the
// view.
bool HelpMainViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pdfView->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (linkAt(mouse->position().toPoint()))
            m_pdfView->viewport()->setCursor(Qt::PointingHandCursor);
        else
            m_pdfView->viewport()->unsetCursor();
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A press beside a link or with another button also forgets a link remembered earlier.
        m_pressedLink = mouse->button() == Qt::LeftButton ? linkAt(mouse->position().toPoint()) : std::nullopt;
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Taken and cleared in one step, so one press can be used by one release at most,
        // whichever button that is.
        const std::optional<HelpLinks::Link> pressed = std::exchange(m_pressedLink, std::nullopt);
        if (mouse->button() != Qt::LeftButton || !pressed)
            break;
        const std::optional<HelpLinks::Link> released = linkAt(mouse->position().toPoint());
        // A link carries no identifier, so page and bounds together tell whether it is the same
        // one. Pressing on one link and letting go over another follows neither.
        if (released && released->page == pressed->page && released->bounds == pressed->bounds) {
            followLink(*released);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

int HelpMainViewController::currentPage() const
{
    return m_pdfView->pageNavigator()->currentPage();
}

// The jump has to come before the reveal: it moves the view itself and would undo a scroll made
// earlier. The repeat is bound to this object, so it is dropped if the controller is gone by then.
void HelpMainViewController::goToPage(int page, QPointF location, qreal zoom)
{
    m_pdfView->pageNavigator()->jump(page, location, zoom);
    // The view itself goes only to the page's top: the heading is brought up near the view's top, now and again
    // once a window just shown has laid out its pages.
    const auto showHeading = [this, page, location] {
        m_overlay->reveal(page, QRectF(location, QSizeF(1, 1)), headingFromTop);
    };
    showHeading();
    QTimer::singleShot(0, this, showHeading);
}

// The generation goes up before the early returns, so an empty text also stops a search still
// running. An empty text emits no findEnded, while a search without a document emits it before
// this method returns.
void HelpMainViewController::search(const QString& text)
{
    m_instances.clear();
    m_currentSearchResultIndex = -1;
    m_overlay->setMatches({});
    {
        // Emptying the list must not count as choosing a row: m_instances is empty already and
        // there is nothing to show.
        const QSignalBlocker quiet(m_searchResults);
        m_searchResults->clear();
    }
    m_findText = text;
    m_findPage = -1;
    const int generation = ++m_findGeneration;
    if (text.isEmpty()) {
        m_resultsPane->hide();
        return;
    }
    m_resultsPane->show();
    if (!m_document) {
        didEndFind();
        return;
    }
    m_findPage = 0;
    QTimer::singleShot(0, this, [this, generation] { findStep(generation); });
}

// One turn of the search, with m_findPage carrying the progress to the next. A turn left over from
// an older search ends at the generation check, before it can add its hits to the newer results.
void HelpMainViewController::findStep(int generation)
{
    if (generation != m_findGeneration || m_findPage < 0 || !m_document)
        return;
    // The slowest page so far serves as the estimate for the next one. With a limit of 12 ms and a
    // slowest page of 6 ms, another page is read after 5 ms, as 11 < 12, but not after 7 ms, as 13
    // >= 12.
    QElapsedTimer turn;
    turn.start();
    const QString text = m_findText;
    qint64 slowestPage = 0;
    while (m_findPage < m_document->pageCount()) {
        // Another page only when it should still fit in this turn.
        if (turn.elapsed() > 0 && turn.elapsed() + slowestPage >= findTurnMilliseconds)
            break;
        const qint64 pageStart = turn.elapsed();
        const int page = m_findPage++;
        const QString pageText = m_document->getAllText(page).text();
        QString pageLabel;
        bool labelRead = false;
        // Each look starts behind the last hit, so matches do not overlap: "aa" in "aaaa" is found
        // at 0 and 2, not at 1.
        for (qsizetype at = pageText.indexOf(text, 0, Qt::CaseInsensitive); at >= 0;
             at = pageText.indexOf(text, at + text.size(), Qt::CaseInsensitive)) {
            if (!labelRead) {
                pageLabel = m_document->pageLabel(page);
                labelRead = true;
            }
            SearchResult result;
            result.page = page;
            result.pageLabel = pageLabel;
            result.index = int(at);
            result.length = int(text.size());
            result.bounds = m_document->getSelectionAtIndex(page, result.index, result.length).boundingRectangle();
            // The context begins with the match itself and goes on for up to contextLength
            // characters, fewer near the page's end.
            result.context = flattened(pageText.mid(at, text.size() + contextLength));
            didMatch(std::move(result));
        }
        slowestPage = std::max(slowestPage, turn.elapsed() - pageStart);
    }
    if (m_findPage < m_document->pageCount()) {
        // A timer of its own, not a zero one: input and the other timers get their turn between two steps.
        QTimer::singleShot(1, Qt::PreciseTimer, this, [this, generation] { findStep(generation); });
        return;
    }
    // The list and the painting in a turn of their own.
    QTimer::singleShot(0, this, [this, generation] {
        // m_findPage stands at the page count until didEndFind resets it, so isSearching stays
        // true through this last wait. A search begun meanwhile has raised the generation, and
        // this end is dropped.
        if (generation == m_findGeneration && m_findPage >= 0)
            didEndFind();
    });
}

void HelpMainViewController::didMatch(SearchResult match)
{
    match.color = Appearance::shared().orange;
    m_instances.push_back(std::move(match));
}

// The page is reset first, so that isSearching is already false for whoever hears findEnded.
void HelpMainViewController::didEndFind()
{
    m_findPage = -1;
    std::vector<HelpMatchOverlay::Match> painted;
    painted.reserve(m_instances.size());
    for (const SearchResult& result : m_instances)
        painted.push_back({ result.page, result.bounds, result.color });
    m_overlay->setMatches(std::move(painted));
    {
        // Signals and repaints are held back while the rows go in. The block has to end before
        // setCurrentRow(0), whose signal is what shows the first match.
        const QSignalBlocker quiet(m_searchResults);
        m_searchResults->setUpdatesEnabled(false);
        QStringList rows;
        rows.reserve(int(m_instances.size()));
        for (int row = 0; row < int(m_instances.size()); ++row)
            rows << searchResultCell(row);
        m_searchResults->addItems(rows);
        m_searchResults->setUpdatesEnabled(true);
    }
    if (!m_instances.empty())
        m_searchResults->setCurrentRow(0);
    emit findEnded();
}

// The label "12" in a manual of 340 pages gives "12/340", two blanks and the context; without a
// label the row is one blank and the context.
QString HelpMainViewController::searchResultCell(int row) const
{
    if (row < 0 || row >= int(m_instances.size()))
        return {};
    const SearchResult& result = m_instances[std::size_t(row)];
    QString cell;
    if (!result.pageLabel.isEmpty() && m_document)
        cell = result.pageLabel + QLatin1Char('/') + QString::number(m_document->pageCount()) + QLatin1Char(' ');
    return cell + QLatin1Char(' ') + result.context;
}

// The rows were added in the order of m_instances, so a row number is also the index of its match.
void HelpMainViewController::searchResultSelected(int row)
{
    if (row < 0 || row >= int(m_instances.size()))
        return;
    const SearchResult& result = m_instances[std::size_t(row)];
    m_currentSearchResultIndex = row;
    goToPage(result.page, result.bounds.topLeft());
    // The view's jump shows the page's top only: the match itself is brought into view, also once the jump's
    // layout has settled.
    m_overlay->reveal(result.page, result.bounds);
    // Queued after goToPage's own repeat, which puts the place near the top edge, so this one has
    // the last word and the match rests a third of the way down.
    QTimer::singleShot(0, m_overlay, [overlay = m_overlay, page = result.page, bounds = result.bounds] {
        overlay->reveal(page, bounds);
    });
    // The topic the match lies in is shown without moving the manual away from the match.
    if (m_menu)
        m_menu->selectTopic(outlineItemFor(result.page, result.bounds.top()), false);
}

// Both the first match and no match yet (-1) lead to the last one: of 5 matches, index 0 goes to 4
// and index 3 to 2. The index itself is updated in searchResultSelected, through the list's
// signal.
void HelpMainViewController::goToPrevious()
{
    const int count = int(m_instances.size());
    if (count == 0)
        return;
    const int row = m_currentSearchResultIndex <= 0 ? count - 1 : m_currentSearchResultIndex - 1;
    m_searchResults->setCurrentRow(row);
    m_searchResults->scrollToItem(m_searchResults->item(row));
}

// Of 5 matches, index 4 goes back to 0, since 4 + 1 >= 5; -1 goes to 0 as well.
void HelpMainViewController::goToNext()
{
    const int count = int(m_instances.size());
    if (count == 0)
        return;
    const int row = m_currentSearchResultIndex + 1 >= count ? 0 : m_currentSearchResultIndex + 1;
    m_searchResults->setCurrentRow(row);
    m_searchResults->scrollToItem(m_searchResults->item(row));
}

// The KC form makes compatibility variants equal, such as full-width and ordinary Latin letters,
// but keeps their case. The other languages ignore case and leave such variants apart.
bool HelpMainViewController::labelMatches(const QString& label, const QString& topic, const QString& languageCode)
{
    if (languageCode == QLatin1String("zh"))
        return label.normalized(QString::NormalizationForm_KC)
            .contains(topic.normalized(QString::NormalizationForm_KC));
    return label.toLower().contains(topic.toLower());
}

// An invalid entry has no title and returns before its null model is used. An entry is tried
// before its children and the first hit ends the search, so "print" finds a chapter "Printing"
// before a section "Print range" below it.
QModelIndex HelpMainViewController::findOutlineItem(const QModelIndex& entry, const QString& topic) const
{
    const QAbstractItemModel* model = entry.model();
    const QString label = entry.data(int(QPdfBookmarkModel::Role::Title)).toString();
    // An entry without a label is left out with everything below it.
    if (label.isEmpty())
        return {};
    if (labelMatches(label, topic, helpLanguage()))
        return entry;
    for (int row = 0; row < model->rowCount(entry); ++row) {
        const QModelIndex found = findOutlineItem(model->index(row, 0, entry), topic);
        if (found.isValid())
            return found;
    }
    return {};
}

void HelpMainViewController::showOutlineItem(const QString& topic)
{
    if (!m_document || !m_menu)
        return;
    const QPdfBookmarkModel* outline = m_menu->outline();
    for (int row = 0; row < outline->rowCount(QModelIndex()); ++row) {
        const QModelIndex found = findOutlineItem(outline->index(row, 0), topic);
        if (found.isValid()) {
            m_menu->selectTopic(found, true);
            return;
        }
    }
}

// Walks the whole outline and keeps the latest entry that starts at or before the place. With
// topics at 50 and 300 on page 2, a place at 200 gives the first. Where a chapter and its first
// section start at the same point, the section wins, being visited later. The index is invalid
// when nothing starts early enough or there is no menu.
QModelIndex HelpMainViewController::outlineItemFor(int page, qreal top) const
{
    if (!m_menu)
        return {};
    const QPdfBookmarkModel* outline = m_menu->outline();
    QModelIndex best;
    std::vector<QModelIndex> stack;
    // Pushed last to first, so that the first entry is popped first and the walk keeps the
    // manual's order.
    for (int row = outline->rowCount(QModelIndex()) - 1; row >= 0; --row)
        stack.push_back(outline->index(row, 0));
    while (!stack.empty()) {
        const QModelIndex entry = stack.back();
        stack.pop_back();
        // An entry without a page cannot be the answer, but its children are still visited.
        const QVariant entryPage = entry.data(int(QPdfBookmarkModel::Role::Page));
        const bool before = entryPage.isValid() && entryPage.toInt() >= 0
            && (entryPage.toInt() < page
                || (entryPage.toInt() == page
                    && entry.data(int(QPdfBookmarkModel::Role::Location)).toPointF().y() <= top));
        if (before)
            best = entry;
        for (int row = outline->rowCount(entry) - 1; row >= 0; --row)
            stack.push_back(outline->index(row, 0, entry));
    }
    return best;
}
