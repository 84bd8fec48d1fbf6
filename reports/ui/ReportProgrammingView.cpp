/*
 * Draws the block graph of one report item and owns the editing controls that sit on its selected
 * block. A newly selected item takes over only after pending control values are written to the old
 * one; then the name lists are refilled from its report and the canvas is resized. A drawing works
 * out which blocks are reachable, paints blocks and then connections, and leaves the connections
 * in m_lines, which the mouse code later searches for hits. Redraw notices from the report refit
 * and repaint the canvas, while an undo or redo unbinds the controls without writing them. The
 * view is also the data source of its combo box, answering from three name lists.
 */
#include "reports/ui/ReportProgrammingView.h"

#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportItem.h"
#include "reports/ReportTimeline.h"
#include "reports/VPCombine.h"
#include "reports/VPConditional.h"
#include "reports/VPContainsEvent.h"
#include "reports/VPEndPoint.h"
#include "reports/VPLimit.h"
#include "reports/VPRange.h"
#include "reports/ui/ReportColorWell.h"
#include "reports/ui/ReportSlider.h"
#include "scheme/HighlightVariable.h"
#include "services/Appearance.h"
#include "services/Bundle.h"
#include "services/StringExtensions.h"

#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// Compares addresses, so a block counts as held only if it is the same object, not one with equal
// contents.
bool canvasHoldsBlock(const std::vector<std::shared_ptr<ReportItemVPBlock>>& blocks, const ReportItemVPBlock& block)
{
    return std::any_of(blocks.begin(), blocks.end(), [&](const auto& one) { return one.get() == &block; });
}

// The icon of a kind drawn once, when the application has a picture of that name.
const QImage& canvasBlockIcon(const QString& name)
{
    // The cache lives as long as the process and is keyed by name. References into an
    // unordered_map survive later insertions, so a returned image stays valid.
    static std::unordered_map<QString, QImage> drawn;
    if (const auto found = drawn.find(name); found != drawn.end())
        return found->second;
    QImage image;
    if (const auto path = Bundle::pathForResource(name, QStringLiteral("svg"))) {
        QSvgRenderer renderer(*path);
        if (renderer.isValid()) {
            // A picture without a size of its own is treated as a 16 by 16 square.
            const QSize size = renderer.defaultSize().isEmpty() ? QSize(16, 16) : renderer.defaultSize();
            // The image is 32 pixels wide, twice the width it is drawn at, and keeps the picture's
            // proportions: a 24 by 12 picture gives 32 * 12 / 24 = 16 pixels of height. The two
            // max calls prevent a zero height and a division by zero.
            image = QImage(32, std::max(1, 32 * size.height() / std::max(1, size.width())),
                QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter);
        }
    }
    // A name without a usable picture is stored as a null image, so the lookup is not repeated at
    // each drawing; drawBlock tests for null.
    return drawn.emplace(name, image).first->second;
}

QColor canvasSelectionGlow()
{
    return Appearance::shared().skin() == Appearance::Skin::dark ? QColor(Qt::white) : QColor(Qt::darkGray);
}

// A soft halo of the colour around the path: rings of falling strength out to the blur radius.
void canvasPaintGlow(QPainter& painter, const QPainterPath& path, const QColor& color)
{
    constexpr int rings = 5;
    constexpr double blur = 10;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // The widest and faintest ring comes first and narrower, stronger ones go over it. Ring 5 has
    // width 10 and alpha 0.5 * 1 / 5 = 0.1, ring 1 has width 2 and alpha 0.5. A stroke is centred
    // on the path, so the widest reaches 5 to either side.
    for (int ring = rings; ring >= 1; --ring) {
        QColor faded = color;
        faded.setAlphaF(0.5 * (rings - ring + 1) / rings);
        painter.setPen(QPen(faded, blur * ring / rings, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
    painter.restore();
}

void canvasSortNames(QStringList& names)
{
    // Exact duplicates go first; names that differ but compare as equal both stay, and the stable
    // sort keeps them in the order they came.
    names.removeDuplicates();
    std::stable_sort(names.begin(), names.end(),
        [](const QString& left, const QString& right) { return localizedStandardCompare(left, right) < 0; });
}

} // namespace

ReportProgrammingView::ReportProgrammingView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reportProgrammingView"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    createControls();
    // The handler compares the sender with the report of the item selected at that moment, so one
    // observer serves the view's whole life, however often the selection changes.
    m_redrawObserver = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::reportProgrammingViewNeedsRedraw), nullptr,
        [this](const Notification& notification) {
            const auto report = m_selectedItem ? m_selectedItem->report() : nullptr;
            if (report && notification.object == report.get()) {
                fitToBlocks();
                update();
            }
        });
    // An undone or redone edit leaves the shown controls stale: they are let go without writing, and the next
    // drawing shows the values as they are now.
    const auto dropStaleControls = [this](const Notification& notification) {
        if (m_selectedItem && notification.object == m_selectedItem->undoManager()) {
            unbindParameterControls(false);
            update();
        }
    };
    m_undoObserver = NotificationCenter::defaultCenter().addObserver(
        UndoManager::didUndoChangeNotification, nullptr, dropStaleControls);
    m_redoObserver = NotificationCenter::defaultCenter().addObserver(
        UndoManager::didRedoChangeNotification, nullptr, dropStaleControls);
}

ReportProgrammingView::~ReportProgrammingView()
{
    // The handlers capture this, so they must be removed before the view is gone; a later
    // notification would otherwise reach a destroyed object.
    for (const ObserverToken token : { m_redrawObserver, m_undoObserver, m_redoObserver })
        NotificationCenter::defaultCenter().removeObserver(token);
}

// Runs once, from the constructor. The controls are children of the view, which therefore deletes
// them, and they are reused for whichever block is selected: binding and placing happen later,
// during drawing.
void ReportProgrammingView::createControls()
{
    const auto popUp = [this](const char* key, int popUpWidth = 140) {
        auto* button = new ReportPopUpButton(QString::fromLatin1(key), this);
        button->resize(popUpWidth, 25);
        return button;
    };
    m_highlightComboBox = new ReportComboBox(this);
    m_highlightComboBox->resize(140, 25);
    m_highlightComboBox->setDataSource(this);
    m_colorField = new ReportColorWell(this);
    m_colorField->resize(140, 25);
    m_colorField->hide();

    // Four pop-ups share the key "filter" and differ only in the filters they offer, so the pop-up
    // placed on a block decides what can be chosen there. Each entry pairs the localized name with
    // the stored one.
    m_reportFilterLabelPopUpButton = popUp("filter");
    m_reportFilterPopUpButton = popUp("filter");
    const auto addFilters = [](ReportPopUpButton* button, std::initializer_list<VPEndPointFilterType> filters) {
        for (const auto filter : filters)
            button->addEntry(VPEndPoint::localizedName(filter), VPEndPoint::storedName(filter));
    };
    using F = VPEndPointFilterType;
    addFilters(m_reportFilterLabelPopUpButton,
        { F::Count, F::CountPercentage, F::Duration, F::DurationPercentage, F::DurationAverage, F::HighlightName,
            F::EventName });
    addFilters(m_reportFilterPopUpButton, { F::Count, F::CountPercentage, F::Duration, F::DurationPercentage });
    m_reportLabelPopUpButton = popUp("label");
    for (const auto label : VPEndPoint::allLabels)
        m_reportLabelPopUpButton->addEntry(VPEndPoint::localizedName(label), VPEndPoint::storedName(label));
    m_conditionalFilterPopUpButton = popUp("filter");
    addFilters(m_conditionalFilterPopUpButton, { F::Count, F::Duration, F::HighlightDuration });
    m_percentageFilterPopUpButton = popUp("filter");
    addFilters(m_percentageFilterPopUpButton, { F::Count, F::Duration });

    m_alphaSlider = new ReportSlider(this);
    m_alphaSlider->resize(140, 25);
    m_alphaSlider->hide();
    m_alphaField = new ReportCGFloatField(this);
    m_alphaField->resize(140, 22);

    m_reportConditionalTypePopUpButton = popUp("conditionalType", 65);
    for (const auto type : { VPConditionalType::equal, VPConditionalType::greater, VPConditionalType::less,
             VPConditionalType::greatherOrEqual, VPConditionalType::lessOrEqual, VPConditionalType::notEqual })
        m_reportConditionalTypePopUpButton->addEntry(VPCondition::storedName(type));
    m_limitTypePopUpButton = popUp("limitSortType");
    // Counts through the enum by number, which relies on its values running without gaps from 0 to
    // endTimeDesc. A value added after endTimeDesc would not be offered.
    for (int index = 0; index <= static_cast<int>(VPLimitSortType::endTimeDesc); ++index) {
        const auto type = static_cast<VPLimitSortType>(index);
        m_limitTypePopUpButton->addEntry(VPLimit::localizedName(type), VPLimit::storedName(type));
    }
    m_numberField1 = new ReportNumberField(false, this);
    m_numberField1->resize(65, 22);
    m_numberField2 = new ReportNumberField(false, this);
    m_numberField2->resize(65, 22);
    m_numberField = new ReportNumberField(true, this);
    m_numberField->resize(140, 22);
    m_rangeTypePopUpButton = popUp("rangeType");
    for (const auto type : { VPRangeType::contain, VPRangeType::intersect, VPRangeType::intersectWithStart,
             VPRangeType::intersectWithEnd })
        m_rangeTypePopUpButton->addEntry(VPRange::localizedName(type), VPRange::storedName(type));
    m_combineTypePopUpButton = popUp("combineType");
    for (const auto type : { VPCombineType::add, VPCombineType::substract, VPCombineType::multiply,
             VPCombineType::divide })
        m_combineTypePopUpButton->addEntry(VPCombine::localizedName(type), VPCombine::storedName(type));
}

void ReportProgrammingView::setSelectedItem(std::shared_ptr<ReportItem> item)
{
    // Must come before the item changes, because the controls are still bound to blocks of the old
    // item and write their pending values there.
    hideParameterControls();
    m_selectedItem = std::move(item);
    // The selected connection refers to blocks of the old item and cannot outlive the change.
    m_selectedLine.reset();
    if (m_selectedItem) {
        // Without an item or a report the name lists keep their previous contents.
        if (const auto report = m_selectedItem->report())
            reloadComboBoxItems(report->timeline().get(), *report);
        fitToBlocks();
    }
    update();
}

// --- drawing

void ReportProgrammingView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawGraph(painter, event->rect());
}

void ReportProgrammingView::drawGraph(QPainter& painter, const QRectF& dirty)
{
    // Cleared even when no item is selected, so no connection of an earlier graph can still be hit
    // by a click.
    m_lines.clear();
    if (!m_selectedItem)
        return;
    // A copy: a control placed on a block may change the list (its commit is an edit).
    const auto blocks = m_selectedItem->vpBlocks();
    // Worked out once for the whole drawing; glowColor would otherwise walk the graph again for
    // each block. The sets hold raw pointers, which the local copy of the list keeps valid until
    // the reset below.
    m_reach = reachOf(blocks);
    for (const auto& block : blocks) {
        if (block->frame().intersects(dirty))
            drawBlock(painter, block);
    }
    m_reach.reset();
    // Connections are not tested against the dirty area: m_lines must be complete after each
    // drawing, since clicks are tested against it.
    for (const auto& block : blocks) {
        for (const auto& output : block->outputs()) {
            if (auto line = ReportItemVPBlockLine::make(block, output)) {
                drawConnection(painter, *line, false);
                m_lines.push_back(std::move(*line));
            }
        }
    }
    // Drawn a second time, after the others, so that its halo and line lie on top.
    if (m_selectedLine)
        drawConnection(painter, *m_selectedLine, true);
}

// For Timeline to A to B to EndPoint, with a Number also feeding B, belowTimeline holds A, B and
// the EndPoint, and aboveEndPoint holds B, A, the Timeline and the Number. The starting blocks are
// not put into their own set unless a link leads back to them.
ReportProgrammingView::Reach ReportProgrammingView::reachOf(const std::vector<Block>& blocks)
{
    // Forward from the Timeline blocks, backward from the end points: each link is followed once.
    Reach reach;
    const auto walk = [](std::vector<const ReportItemVPBlock*> pending, std::unordered_set<const ReportItemVPBlock*>& seen,
                          bool forward) {
        while (!pending.empty()) {
            const ReportItemVPBlock* block = pending.back();
            pending.pop_back();
            for (const auto& next : forward ? block->outputs() : block->inputs()) {
                // A block is queued only the first time it is seen, so the walk ends even if the
                // links form a circle.
                if (seen.insert(next.get()).second)
                    pending.push_back(next.get());
            }
        }
    };
    std::vector<const ReportItemVPBlock*> timelines, endPoints;
    for (const auto& block : blocks) {
        if (block->type() == VPType::Timeline)
            timelines.push_back(block.get());
        else if (block->type() == VPType::EndPoint)
            endPoints.push_back(block.get());
    }
    walk(timelines, reach.belowTimeline, true);
    walk(endPoints, reach.aboveEndPoint, false);
    return reach;
}

std::optional<QColor> ReportProgrammingView::glowColor(const ReportItemVPBlock& block) const
{
    // Selection comes before the checks, so a selected block that is wrongly connected glows in
    // the selection colour and not in red.
    if (block.selected())
        return canvasSelectionGlow();
    const VPType type = block.type();
    if (type == VPType::Timeline || type == VPType::EndPoint)
        return std::nullopt;
    // Outside a drawing no reach is held and the graph is walked for this call. Without an item
    // both sets stay empty, so an unselected block other than a Timeline or EndPoint comes out
    // red.
    const Reach fresh = m_reach || !m_selectedItem ? Reach() : reachOf(m_selectedItem->vpBlocks());
    const Reach& reach = m_reach ? *m_reach : fresh;
    // A Combine needs two inputs whatever its limit says; for the other kinds the input limit is
    // also the number required. A kind without a limit skips this test, though it may still fail
    // the reach tests.
    const auto needed = type == VPType::Combine ? std::optional<int>(2) : block.inputLimit();
    const bool tooFewInputs = needed && static_cast<int>(block.inputs().size()) < *needed;
    // A Number is exempt because it needs no Timeline above it, but it must still lead to an end
    // point.
    const bool noTimeline = type != VPType::Number && !reach.belowTimeline.count(&block);
    const bool noEndPoint = !reach.aboveEndPoint.count(&block);
    if (tooFewInputs || block.outputs().empty() || noTimeline || noEndPoint)
        return QColor(Qt::red);
    return std::nullopt;
}

// Paints from back to front: glow, body, contents, title and connectors. The glow has to come
// before the body, which covers its inner half.
void ReportProgrammingView::drawBlock(QPainter& painter, const Block& block)
{
    // Blocks are in m_hiddenItems while a connection is dragged and they cannot be its other end.
    const bool dimmed = canvasHoldsBlock(m_hiddenItems, *block);
    painter.save();
    if (dimmed)
        painter.setOpacity(0.2);
    const QRectF frame = block->frame();
    QPainterPath body;
    body.addRoundedRect(frame, 5, 5);
    if (const auto glow = glowColor(*block))
        canvasPaintGlow(painter, body, *glow);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(block->color());
    painter.drawPath(body);

    // A selected block gets its controls in place of the text rows; the title is drawn in both
    // cases.
    if (block->selected()) {
        placeControls(block);
        if (block->type() == VPType::Limit)
            drawLimitCaptions(painter, *block);
    } else if (block->type() == VPType::Color) {
        const QRectF swatch(frame.x() + 10, frame.y() + 60, 130, 15);
        painter.setBrush(storedColor(*block));
        painter.drawRect(swatch);
    }
    if (!block->selected()) {
        for (const TextRow& row : textRows(*block))
            drawBlockText(painter, *block, row.text, row.offset);
    }
    drawBlockText(painter, *block, block->displayName(), titleOffset(*block));

    painter.setBrush(Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    // Connectors are circles 12 across, the same size as the output area mousePressEvent tests, so
    // what is seen is what can be clicked. A block without an input rectangle takes no connection
    // and shows no circle.
    if (const auto input = block->inputConnectorRect())
        painter.drawEllipse(*input);
    if (block->type() != VPType::EndPoint)
        painter.drawEllipse(QRectF(block->outputConnector() - QPointF(6, 6), QSizeF(12, 12)));
    // The end point has a value only while a connection is being dragged. An ordinary move also
    // sets the start point, but draws no line here.
    if (m_mouseDragStartPoint && m_drawLineEndPoint) {
        painter.setPen(QPen(Qt::green, 1));
        painter.drawLine(*m_mouseDragStartPoint, *m_drawLineEndPoint);
    }
    painter.restore();

    // Drawn after the restore, so the icon of a dimmed block keeps its full strength. A 32 by 16
    // image is drawn 16 wide and 16 * 16 / 32 = 8 high.
    const QImage& icon = canvasBlockIcon(block->iconName());
    if (!icon.isNull()) {
        const double iconHeight = 16.0 * icon.height() / icon.width();
        painter.drawImage(QRectF(frame.x() + 2, frame.y() + 2, 16, iconHeight), icon);
    }
}

void ReportProgrammingView::drawBlockText(
    QPainter& painter, const ReportItemVPBlock& block, const QString& text, double offset) const
{
    const QRectF frame = block.frame();
    const QRectF box(frame.x(), frame.y() + std::max(0.0, offset), frame.width(), frame.height());
    painter.save();
    painter.setPen(Qt::black);
    // The clip cuts long text at the sides of the block. Intersecting keeps a clip that is already
    // set, so text does not spill outside the area being repainted.
    painter.setClipRect(box, Qt::IntersectClip);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.restore();
}

void ReportProgrammingView::drawConnection(QPainter& painter, const ReportItemVPBlockLine& line, bool selected) const
{
    painter.save();
    const QPen green(Qt::green, 2);
    if (selected) {
        QPainterPath segment(line.endPoint);
        segment.lineTo(line.startPoint);
        canvasPaintGlow(painter, segment, canvasSelectionGlow());
    }
    painter.setPen(green);
    painter.drawLine(line.endPoint, line.startPoint);
    painter.setBrush(Qt::green);
    painter.drawEllipse(line.startPoint, 2, 2);
    painter.drawEllipse(line.endPoint, 2, 2);
    // The index counts from zero and the badge from one, so index 0 reads 1. A connection without
    // an index gets no badge.
    if (line.index) {
        painter.setPen(QPen(Qt::green, 1));
        painter.setBrush(Qt::white);
        const QRectF badge(line.centerPoint - QPointF(6, 6), QSizeF(12, 12));
        painter.drawEllipse(badge);
        QFont font = painter.font();
        font.setPointSizeF(9);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.setClipRect(badge);
        painter.drawText(badge, Qt::AlignCenter, QString::number(*line.index + 1));
    }
    painter.restore();
}

// --- name lists

void ReportProgrammingView::reloadComboBoxItems(const ReportTimeline* timeline, const Report& report)
{
    // The order is highlights, events, timed events. Without a timeline all three start empty and
    // can still receive variable names below.
    QStringList lists[3];
    if (timeline) {
        lists[0] = timeline->highlightNames();
        lists[1] = timeline->eventNames();
        lists[2] = timeline->timedEventNames();
    }
    std::vector<std::shared_ptr<HighlightVariable>> replaced;
    for (const auto& variable : report.variables()) {
        if (variable->replacementName())
            replaced.push_back(variable);
    }
    if (!replaced.empty()) {
        for (QStringList& list : lists) {
            // Iterates over a copy, because the loop appends to the list itself.
            const QStringList names = list;
            for (const QString& name : names) {
                // With a variable "team" whose replacement is "Home", the name "Home goal" adds
                // "[team] goal" and stays in the list itself. Several variables can act on one
                // name: each is looked for in the original name and replaced in the running
                // result.
                QString result = name;
                for (const auto& variable : replaced) {
                    const QString& value = *variable->replacementName();
                    // An empty value is contained in every string, and replacing it would insert
                    // the variable between all characters, so it is left out.
                    if (!value.isEmpty() && name.contains(value))
                        result.replace(value, QLatin1Char('[') + variable->name() + QLatin1Char(']'));
                }
                if (result != name)
                    list.append(result);
            }
            // Each variable with a replacement name is also offered alone in all three lists, even
            // if no name contained its value.
            for (const auto& variable : replaced)
                list.append(QLatin1Char('[') + variable->name() + QLatin1Char(']'));
        }
    }
    for (QStringList& list : lists)
        canvasSortNames(list);
    const QString noEvent = VPContainsEvent::noEventName();
    m_highlightComboBoxItems = lists[0];
    // Put in front after the sorting, so the entry for no event stays at index 0 whatever the
    // other names are. The highlight list has no such entry.
    m_eventComboBoxItems = QStringList { noEvent } + lists[1];
    m_timedEventComboBoxItems = QStringList { noEvent } + lists[2];
}

namespace {

// Returns a pointer to one of the lists passed in, so it is valid only as long as they are. None
// yields null, which the three data source methods turn into zero items, no value and -1.
const QStringList* canvasNamesOf(ReportComboBoxType type, const QStringList& highlights, const QStringList& events,
    const QStringList& timedEvents)
{
    switch (type) {
    case ReportComboBoxType::Highlight:
        return &highlights;
    case ReportComboBoxType::Event:
        return &events;
    case ReportComboBoxType::TimedEvent:
        return &timedEvents;
    case ReportComboBoxType::None:
        break;
    }
    return nullptr;
}

} // namespace

int ReportProgrammingView::numberOfItems(ReportComboBoxType type) const
{
    const auto* names = canvasNamesOf(type, m_highlightComboBoxItems, m_eventComboBoxItems, m_timedEventComboBoxItems);
    return names ? static_cast<int>(names->size()) : 0;
}

std::optional<QString> ReportProgrammingView::objectValue(ReportComboBoxType type, int index) const
{
    const auto* names = canvasNamesOf(type, m_highlightComboBoxItems, m_eventComboBoxItems, m_timedEventComboBoxItems);
    if (!names || index < 0 || index >= names->size())
        return std::nullopt;
    return names->at(index);
}

// Looks for an exact, case-sensitive match and returns -1 when the name is not in the list.
int ReportProgrammingView::indexOfItem(ReportComboBoxType type, const QString& value) const
{
    const auto* names = canvasNamesOf(type, m_highlightComboBoxItems, m_eventComboBoxItems, m_timedEventComboBoxItems);
    return names ? static_cast<int>(names->indexOf(value)) : -1;
}
