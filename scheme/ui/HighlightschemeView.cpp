/*
 * Paints a scheme's buttons with their trigger and push-state lines, and turns mouse and key input
 * into selecting, moving, resizing, copying, linking and deleting. Painting also records where the
 * resize handles and lines ended up, and the next press or hover is tested against those records,
 * so hits follow the last paint. A gesture runs press, drag, release: press notes the start point
 * and what was hit, drag advances one kind of action per step, release commits the result and
 * clears the gesture state. Changes queue a deferred repaint, while move and resize steps repaint
 * just the region they touched.
 */
#include "scheme/ui/HighlightschemeView.h"

#include "drawing/PathGeometry.h"
#include "drawing/QorlColorPanel.h"
#include "platform/KeyCodes.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeSearchReplace.h"
#include "scheme/ui/HighlightButtonDraw.h"
#include "services/Appearance.h"
#include "services/SegmentGeometry.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Side of a square handle in points. It is centred on its anchor, so on a button 100 wide the
// right handle spans 47 to 53 from the button's centre.
constexpr double selectionHandleSize = 6;

bool commandOrShift(Qt::KeyboardModifiers modifiers)
{
    // One held key is enough. Presses and rubber bands use this to extend the selection instead of
    // replacing it.
    return modifiers & (Qt::ControlModifier | Qt::ShiftModifier);
}

// Rotates a point around a centre. The y axis points down, so a positive angle turns clockwise on
// screen: (10, 0) about (0, 0) by a quarter turn becomes (0, 10).
QPointF turnedAbout(const QPointF& point, const QPointF& center, double radians)
{
    // An unturned button keeps its exact coordinates, with no rounding from a trip through the
    // matrix.
    if (radians == 0)
        return point;
    QTransform turn;
    // QTransform applies the operation added last to the point first: the centre moves to the
    // origin, the turn follows, then the centre moves back.
    turn.translate(center.x(), center.y());
    turn.rotateRadians(radians);
    turn.translate(-center.x(), -center.y());
    return turn.map(point);
}

// Gives the upright box that encloses the rotated rectangle, not the rotated shape itself. A 100
// by 20 rectangle after a quarter turn yields a box about 20 by 100 around the same centre.
QRectF turnedBox(const QRectF& rect, double radians)
{
    if (radians == 0)
        return rect;
    QTransform turn;
    turn.translate(rect.center().x(), rect.center().y());
    turn.rotateRadians(radians);
    turn.translate(-rect.center().x(), -rect.center().y());
    return turn.mapRect(rect);
}

void keepUniqueGuides(std::vector<double>& values)
{
    // std::unique drops equal neighbours only, so the sort has to come first: 40, 12, 40 becomes
    // 12, 40. The callers store rounded values, which makes the exact comparison meaningful.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

// One snapping candidate: target T for line L, measured by `measure`; accepted when L lies within p of T and
// the measure is not worse than the best so far.
bool snapCandidate(double target, double line, double measure, double precision, double& best)
{
    if (line < target - precision || line > target + precision || measure > best)
        return false;
    best = measure;
    return true;
}

QColor selectedContentColor(const QWidget& widget)
{
    return widget.palette().color(QPalette::Highlight);
}

QColor selectedControlColor(const QWidget& widget)
{
    QColor color = widget.palette().color(QPalette::Highlight);
    // A factor of 160 is 60 percent brighter than the highlight colour, which sets guides and the
    // band's fill apart from the selection outline.
    return color.lighter(160);
}

int resizeHandleIndex(BoundingBoxAnchor anchor)
{
    // The button's resize takes the anchor as a plain number, so the order of the enum's values is
    // part of that contract: reordering them would change which edge a handle drags.
    return static_cast<int>(anchor);
}

} // namespace

HighlightschemeView::HighlightschemeView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("highlightschemeView"));
    // Without tracking, move events arrive only while a button is held, and hovering over a handle
    // could not change the cursor.
    setMouseTracking(true);
    // Lets both a click and the Tab key give the view focus, which the Delete and arrow keys
    // depend on.
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the dirty area with the window colour itself.
    setAutoFillBackground(false);
    setAcceptDrops(true);
}

HighlightschemeView::~HighlightschemeView() = default;

void HighlightschemeView::setDocument(HighlightschemeDocument* document)
{
    m_document = document;
    // The selected line, the line list and the handle boxes all describe the previous document's
    // scheme. Kept, they would let a press hit things that are no longer shown; the next paint of
    // a scheme fills the two lists again.
    m_selectedAutomationLine.reset();
    m_automationLines.clear();
    m_boundingBoxes.clear();
}

std::shared_ptr<Highlightscheme> HighlightschemeView::highlightscheme() const
{
    // Null means there is no document, or that the document has no scheme; the handlers test for
    // it before they do anything.
    return m_document ? m_document->highlightscheme() : nullptr;
}

void HighlightschemeView::refresh(bool updateFrame)
{
    // The zero timer runs the work once control is back in the event loop, after the caller has
    // finished changing its state. Passing the view as context drops the call if the view is
    // destroyed first.
    QTimer::singleShot(0, this, [this, updateFrame] {
        QorlColorPanel& panel = QorlColorPanel::shared();
        // Every refresh, even one after a mere click, replaces the shared colour panel's callback
        // with an empty one, so a control that wants the panel's colours has to set its callback
        // again.
        panel.setCallback({});
        panel.setShowsAlpha(true);
        // The resize goes before the update so that the repaint request covers the new area.
        if (updateFrame)
            updateFrameSize();
        update();
    });
}

// Fits the view around its buttons but never shrinks it, because the current size is one of the
// candidates. With a parent 800 wide, a view 900 wide and a rightmost button edge at 1000, the new
// width is 1005.
void HighlightschemeView::updateFrameSize()
{
    const QWidget* parent = parentWidget();
    if (!parent)
        return;
    // Five points is both the margin past the outermost button and the content size when there are
    // no buttons.
    double contentWidth = 5;
    double contentHeight = 5;
    auto scheme = highlightscheme();
    if (scheme) {
        for (const auto& button : scheme->highlightButtons()) {
            contentWidth = std::max(contentWidth, button->rect().right() + 5);
            contentHeight = std::max(contentHeight, button->rect().bottom() + 5);
        }
    }
    const QSize wanted(
        static_cast<int>(std::ceil(std::max({ contentWidth, double(parent->width()), double(width()) }))),
        static_cast<int>(std::ceil(std::max({ contentHeight, double(parent->height()), double(height()) }))));
    if (wanted != size())
        resize(wanted);
    // This runs whether or not the size changed, so each frame update also ends the callout of
    // every button.
    if (scheme) {
        for (const auto& button : scheme->highlightButtons())
            button->setCallout(false);
    }
}

void HighlightschemeView::postUpdateInspectors()
{
    // The scheme goes along as the notification's object, and without a scheme nothing is posted.
    if (auto scheme = highlightscheme())
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::updateInspectors), scheme.get());
}

QRectF HighlightschemeView::buttonBox(const HighlightButton& button)
{
    // Snapping of moves and the rubber band compare upright boxes, so a turned button takes part
    // with the box around it.
    return turnedBox(button.rect(), button.rotation());
}

// Picks the middle of a side on the unturned rectangle and then turns it with the button, so lines
// stay attached to the same side. For a 100 by 20 button at the origin turned a quarter, the right
// middle (100, 10) ends up at (50, 60).
QPointF HighlightschemeView::buttonPoint(const HighlightButton& button, ButtonPoint which)
{
    const QRectF rect = button.rect();
    QPointF point;
    switch (which) {
    case ButtonPoint::leftMiddle:
        point = QPointF(rect.left(), rect.center().y());
        break;
    case ButtonPoint::rightMiddle:
        point = QPointF(rect.right(), rect.center().y());
        break;
    case ButtonPoint::topCenter:
        point = QPointF(rect.center().x(), rect.top());
        break;
    case ButtonPoint::bottomCenter:
        point = QPointF(rect.center().x(), rect.bottom());
        break;
    }
    return turnedAbout(point, rect.center(), button.rotation());
}

bool HighlightschemeView::lineHit(const QPointF& start, const QPointF& end, const QPointF& point)
{
    return pointNearSegment(start, end, 5, point);
}

// Draws a dot at the start, an arrow head at the end and a shaft between them. The painter's state
// is saved and restored on both ways out, so callers keep their pen, brush and hints.
void HighlightschemeView::drawArrow(
    QPainter& painter, const QColor& color, const QPointF& from, const QPointF& to, bool smoothLine)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(from, 4, 4);
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    QTransform place;
    // The head is built at the origin, turned to the line's direction and only then moved to the
    // end point; the other order would swing it around the origin.
    place.translate(to.x(), to.y());
    place.rotateRadians(angle);
    painter.drawPath(place.map(PathGeometry::makeArrowHeadPath(0, 0, 4)));
    // The shaft stops 6 points short of the target to leave room for the head: from (0, 0) to
    // (100, 0) it ends at (94, 0).
    const QPointF end = to - 6 * QPointF(std::cos(angle), std::sin(angle));
    // The cheap variant, used when many lines are shown: one stroke without antialiasing.
    if (!smoothLine) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(color, 2));
        painter.drawLine(from, end);
        painter.restore();
        return;
    }
    // Qt hands the antialiased spans of a long stroke to its thread pool, which costs far more than the pixels on
    // a busy machine; pieces of at most 16 points stay on the painting thread. Flat ends keep the joins invisible.
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::FlatCap));
    const double length = QLineF(from, end).length();
    // A length of 40 gives 2.5, rounded up to 3 pieces of about 13.3 points each. The lower bound
    // of 1 keeps the division below valid for a line of no length.
    const int pieces = std::max(1, static_cast<int>(std::ceil(length / 16)));
    QPointF pieceStart = from;
    for (int piece = 1; piece <= pieces; ++piece) {
        // Each end is computed from the whole line instead of by adding steps, so rounding does
        // not build up, and the next piece starts at exactly this point.
        const QPointF pieceEnd = from + (end - from) * (static_cast<double>(piece) / pieces);
        painter.drawLine(pieceStart, pieceEnd);
        pieceStart = pieceEnd;
    }
    painter.restore();
}

// --- drawing

void HighlightschemeView::paintEvent(QPaintEvent* event)
{
    // Cleared before the early return, so a view that shows no scheme or one being imported offers
    // no handles to grab.
    m_boundingBoxes.clear();
    auto scheme = highlightscheme();
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    if (!scheme || scheme->isImporting() || !parentWidget())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRegion& dirty = event->region();
    const double viewWidth = parentWidget()->width();
    const double viewHeight = parentWidget()->height();

    if (m_iDeviceBounds) {
        QPen outline(QColor(Qt::gray), 1);
        outline.setDashPattern({ 2, 2 });
        outline.setDashOffset(2);
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(QPointF(0, 0), *m_iDeviceBounds));
    }

    const Highlightscheme::ButtonList buttons = scheme->highlightButtons();
    const Highlightscheme::ButtonList selected = scheme->selectedHighlightButtons();
    // Links are marked only while exactly one button is selected; with none or several the list
    // stays empty and no button is drawn as linked.
    const HighlightButton::ButtonList links
        = selected.size() == 1 ? selected.front()->highlightLinks() : HighlightButton::ButtonList {};
    // While a search runs the list has flagged what it hides: those buttons are not drawn.
    const bool searching = scheme->searchReplace() && scheme->searchReplace()->searching();
    for (const auto& button : buttons) {
        // The test uses rectWithInset, the same area movingRegion marks as dirty. The two have to
        // agree, or a moved button could be left partly unpainted.
        if ((searching && !button->isVisible()) || !dirty.intersects(button->rectWithInset().toAlignedRect()))
            continue;
        const bool linked = std::find(links.begin(), links.end(), button) != links.end();
        drawButton(*button, painter, linked);
    }
    // Drawn for every selected button, even outside the dirty region, because the handle list was
    // emptied above and must be complete after a partial repaint too.
    for (const auto& button : selected)
        drawSelectionHandles(*button, painter);
    if (m_selectionBoxStart && m_selectionBoxEnd)
        drawSelectionBox(painter);

    QPen guide(selectedControlColor(*this), 1);
    guide.setDashPattern({ 1, 1 });
    guide.setDashOffset(1);
    painter.setPen(guide);
    // Guides run across the larger of the view and its parent.
    for (double x : m_snapLinesX)
        painter.drawLine(QPointF(x, 0), QPointF(x, std::max(viewHeight, double(height()))));
    for (double y : m_snapLinesY)
        painter.drawLine(QPointF(0, y), QPointF(std::max(viewWidth, double(width())), y));
    // Comes last so that the lines lie over the buttons; this call also rebuilds the list that
    // presses are tested against.
    drawAutomationLines(*scheme, painter);
}

void HighlightschemeView::drawButton(HighlightButton& button, QPainter& painter, bool linked)
{
    HighlightButtonDraw::draw(painter, button, linked, 1.0);
}

void HighlightschemeView::drawSelectionHandles(HighlightButton& button, QPainter& painter)
{
    const QRectF rect = button.rect();
    const double w = rect.width();
    const double h = rect.height();
    painter.save();
    // From here on the origin is the button's centre and the axes turn with it, so outline and
    // handles are laid out as if the button were upright.
    painter.translate(rect.center());
    // The painter wants degrees while the button stores radians: half of pi becomes 90.
    painter.rotate(button.rotation() * 180 / M_PI);
    painter.setPen(QPen(selectedContentColor(*this), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(-w / 2, -h / 2, w, h));
    // A locked button shows its outline but records no handle boxes, so it offers nothing to start
    // a resize with.
    if (button.lockPosition()) {
        painter.restore();
        return;
    }
    const std::pair<BoundingBoxAnchor, QPointF> handles[] = {
        { BoundingBoxAnchor::N, { 0, -h / 2 } },
        { BoundingBoxAnchor::NE, { w / 2, -h / 2 } },
        { BoundingBoxAnchor::E, { w / 2, 0 } },
        { BoundingBoxAnchor::SE, { w / 2, h / 2 } },
        { BoundingBoxAnchor::S, { 0, h / 2 } },
        { BoundingBoxAnchor::SW, { -w / 2, h / 2 } },
        { BoundingBoxAnchor::W, { -w / 2, 0 } },
        { BoundingBoxAnchor::NW, { -w / 2, -h / 2 } },
    };
    for (const auto& [anchor, offset] : handles) {
        const QRectF square(offset.x() - selectionHandleSize / 2, offset.y() - selectionHandleSize / 2,
            selectionHandleSize, selectionHandleSize);
        // The square is in the button's own turned axes, so centre and rotation are stored with it
        // for testing a mouse point later. For a 100 by 40 button the NE square starts at (47,
        // -23).
        m_boundingBoxes.emplace_back(anchor, rect.center(), button.rotation(), square);
        painter.drawRect(square);
    }
    painter.restore();
}

void HighlightschemeView::drawSelectionBox(QPainter& painter)
{
    if (!m_selectionBoxStart || !m_selectionBoxEnd)
        return;
    QColor fill = selectedControlColor(*this);
    // Half transparent, so the buttons under the band stay visible.
    fill.setAlphaF(0.5f);
    painter.save();
    painter.setPen(QPen(selectedContentColor(*this), 1));
    painter.setBrush(fill);
    // Dragging up or left gives a negative width or height, which normalizing turns into a proper
    // rectangle.
    painter.drawRect(QRectF(*m_selectionBoxStart, *m_selectionBoxEnd).normalized());
    painter.restore();
}

void HighlightschemeView::drawAutomationLines(Highlightscheme& scheme, QPainter& painter)
{
    // The list is rebuilt in full at each paint, whatever part is dirty, so its end points match
    // the buttons' current places.
    m_automationLines.clear();
    const Highlightscheme::ButtonList selected = scheme.selectedHighlightButtons();
    // Smoothing is given up only when all automations are shown and triggers plus push states
    // exceed the limit; the lines of a single selected button stay smooth.
    m_smoothLines
        = !m_showAllAutomations || scheme.triggers().size() + scheme.allPushStates().size() <= smoothLineLimit;
    // Without the show-all switch, lines appear for exactly one selected button; none or several
    // selected give no lines.
    if (m_showAllAutomations) {
        for (const auto& state : scheme.allPushStates())
            drawPushStateLine(state, painter);
        const Highlightscheme::TriggerList triggers = scheme.triggers();
        for (const auto& trigger : triggers)
            drawTriggerLine(scheme, trigger, painter, std::nullopt);
    } else if (selected.size() == 1) {
        for (const auto& state : scheme.pushStatesInvolving(*selected.front()))
            drawPushStateLine(state, painter);
        for (const auto& trigger : scheme.triggersInvolving(*selected.front()))
            drawTriggerLine(scheme, trigger, painter, std::nullopt);
    }
    if (m_dragTrigger && selected.size() == 1) {
        // The trigger being dragged out has no target yet, so a temporary one uses the source for
        // both ends and the mouse position replaces its end. It is made for this paint and is not
        // added to the scheme here.
        auto provisional = std::make_shared<HighlightTrigger>(m_dragTrigger->type, m_dragTrigger->action,
            HighlightTriggerOrder::after, 0, selected.front(), selected.front());
        drawTriggerLine(scheme, provisional, painter, m_dragTrigger->mousePosition);
    }
}

void HighlightschemeView::drawTriggerLine(Highlightscheme& scheme, const std::shared_ptr<HighlightTrigger>& trigger,
    QPainter& painter, std::optional<QPointF> mouse)
{
    // A trigger that has lost either button has nowhere to run to and is skipped.
    if (!trigger->triggerButton() || !trigger->triggeredButton())
        return;
    // Activation leaves from the left side, other triggers from the right. movingRegion repeats
    // this choice, so a change here has to be made there as well.
    const QPointF start = buttonPoint(*trigger->triggerButton(),
        trigger->type() == HighlightTriggerType::onActivate ? ButtonPoint::leftMiddle : ButtonPoint::rightMiddle);
    QPointF end = buttonPoint(*trigger->triggeredButton(), ButtonPoint::topCenter);
    if (mouse) {
        end = *mouse;
        auto target = scheme.buttonAtPoint(*mouse);
        const bool deactivating = trigger->action() == HighlightTriggerActionType::deactivate
            || trigger->action() == HighlightTriggerActionType::toggle;
        // While dragging, the end jumps to the top of the button under the mouse if that button
        // can take the trigger, and otherwise follows the mouse. The source and Visual buttons are
        // refused, and deactivate and toggle accept only Highlight and Toggle buttons.
        if (target && target != trigger->triggerButton() && target->type() != HighlightButtonType::Visual
            && (!deactivating || target->type() == HighlightButtonType::Highlight
                || target->type() == HighlightButtonType::Toggle))
            end = buttonPoint(*target, ButtonPoint::topCenter);
    }
    QColor color;
    switch (trigger->action()) {
    case HighlightTriggerActionType::none:
        // A trigger without an action is neither drawn nor recorded, so it cannot be selected by a
        // click.
        return;
    case HighlightTriggerActionType::activate:
        color = QColor::fromRgbF(0.14f, 0.76f, 0.22f, 0.8f);
        break;
    case HighlightTriggerActionType::deactivate:
        color = QColor::fromRgbF(1.0f, 0.3f, 0.28f, 0.8f);
        break;
    case HighlightTriggerActionType::toggle:
        color = QColor::fromRgbF(1.0f, 0.76f, 0.21f, 0.8f);
        break;
    }
    drawLine(trigger, start, end, color, painter);
}

void HighlightschemeView::drawPushStateLine(const std::shared_ptr<HighlightButtonPushState>& state, QPainter& painter)
{
    // The line needs both the button that owns the state and the button it pushes; with either
    // gone nothing is drawn.
    auto owner = state->states() ? state->states()->button() : nullptr;
    auto pushed = state->pushedButton();
    if (!owner || !pushed)
        return;
    drawLine(state, buttonPoint(*owner, ButtonPoint::bottomCenter), buttonPoint(*pushed, ButtonPoint::topCenter),
        QColor::fromRgbF(0.76f, 0.76f, 0.76f, 0.8f), painter);
}

void HighlightschemeView::drawLine(const std::shared_ptr<HighlightschemeAutomationLineProtocol>& element,
    const QPointF& start, const QPointF& end, const QColor& color, QPainter& painter)
{
    // Compared by element, because end points change as buttons move. The selected line gets a
    // glow and is left out of the clickable list, so pressing it again finds no entry for it and
    // leaves it unselected.
    if (m_selectedAutomationLine && m_selectedAutomationLine->element == element) {
        const bool dark = Appearance::shared().skin() == Appearance::Skin::dark;
        HighlightButtonDraw::paintLineGlow(painter, start, end, dark ? QColor(Qt::white) : QColor(Qt::darkGray));
    } else {
        m_automationLines.push_back({ start, end, QRectF(start, end).normalized().center(), element });
    }
    drawArrow(painter, color, start, end, m_smoothLines);
}

// --- snapping moves and resizes

QPointF HighlightschemeView::moveSelectedButtons(const QPointF& from, const QPointF& to)
{
    // Guides belong to a single step; those of the previous step go before new ones are looked
    // for.
    m_snapLinesX.clear();
    m_snapLinesY.clear();
    auto scheme = highlightscheme();
    if (!scheme)
        return to;
    const QPointF delta = to - from;
    const Highlightscheme::ButtonList& buttons = scheme->highlightButtons();
    // Selected but locked buttons stay put. The search for targets below skips selected buttons,
    // so they do not attract others either.
    const auto movable = [](const HighlightButton& button) { return button.selected() && !button.lockPosition(); };
    if (!m_snap) {
        for (const auto& button : buttons) {
            if (movable(*button))
                button->setPosition(button->position() + delta);
        }
        return to;
    }
    const double p = m_snapPrecission;
    const double g = m_snapGridSize;
    // Starting at the largest double lets the first candidate within reach win. The best values
    // are shared by all moving buttons, so the whole selection ends up with one shift per axis.
    double bestX = std::numeric_limits<double>::max();
    double bestY = std::numeric_limits<double>::max();
    double dX = 0;
    double dY = 0;
    bool anyMovable = false;
    for (const auto& moving : buttons) {
        if (!movable(*moving))
            continue;
        anyMovable = true;
        // The box as it would lie after the unsnapped move. A turned button snaps by the box
        // around it, not by its own sides.
        const QRectF r = turnedBox(QRectF(moving->position() + delta, moving->size()), moving->rotation());
        const double linesY[] = { r.bottom(), r.center().y(), r.top() };
        const double linesX[] = { r.right(), r.center().x(), r.left() };
        for (const auto& other : buttons) {
            if (other->selected())
                continue;
            const QRectF b = buttonBox(*other);
            // Compares bottom, centre and top of both boxes in every pairing. With a precision of
            // 5, a target bottom at 100 and a moving bottom at 97 give a shift of 3.
            for (double target : { b.bottom(), b.center().y(), b.top() }) {
                for (double line : linesY) {
                    if (snapCandidate(target, line, std::abs(target - line), p, bestY)) {
                        m_snapLinesY.push_back(std::round(line));
                        dY = target - line;
                    }
                }
            }
            for (double target : { b.right(), b.center().x(), b.left() }) {
                for (double line : linesX) {
                    if (snapCandidate(target, line, std::abs(target - line), p, bestX)) {
                        m_snapLinesX.push_back(std::round(line));
                        dX = target - line;
                    }
                }
            }
            // Offers a place one grid gap below the other button. Reach is judged against the gap
            // position, but the measure is the full distance between the edges. With an edge at
            // 100, gap 10, precision 5 and a moving top at 112, the shift is -2 with measure 12,
            // so an alignment only 4 away would win instead.
            if (snapCandidate(b.bottom() + g, r.top(), std::abs(b.bottom() - r.top()), p, bestY)) {
                dY = b.bottom() + g - r.top();
                m_snapLinesY.push_back(std::round(b.bottom() + g));
            }
            // The mirror case: the moving button sits one gap above the other one.
            if (snapCandidate(b.top() - g, r.bottom(), std::abs(b.top() - r.bottom()), p, bestY)) {
                dY = b.top() - g - r.bottom();
                m_snapLinesY.push_back(std::round(b.top() - g));
            }
            // The same two gap rules across: first to the right of the other button, then to its
            // left.
            if (snapCandidate(b.right() + g, r.left(), std::abs(b.right() - r.left()), p, bestX)) {
                dX = b.right() + g - r.left();
                m_snapLinesX.push_back(std::round(b.right() + g));
            }
            if (snapCandidate(b.left() - g, r.right(), std::abs(b.left() - r.right()), p, bestX)) {
                dX = b.left() - g - r.right();
                m_snapLinesX.push_back(std::round(b.left() - g));
            }
        }
    }
    keepUniqueGuides(m_snapLinesX);
    keepUniqueGuides(m_snapLinesY);
    if (anyMovable) {
        for (const auto& button : buttons) {
            // Everything moves by the same corrected distance, so the buttons keep their places
            // relative to each other.
            if (movable(*button))
                button->setPosition(button->position() + delta + QPointF(dX, dY));
        }
    }
    // The unsnapped mouse point is returned as the next step's start, while the buttons stay where
    // they snapped. With a precision of 5, an edge snapped to 100 and moved 2 further is pulled
    // back to 100, whereas a step of 6 leaves that target.
    return to;
}

QPointF HighlightschemeView::resizeSelectedButtons(
    BoundingBoxAnchor anchor, bool keepAspectRatio, const QPointF& from, const QPointF& to)
{
    m_snapLinesX.clear();
    m_snapLinesY.clear();
    auto scheme = highlightscheme();
    if (!scheme)
        return to;
    const Highlightscheme::ButtonList selected = scheme->selectedHighlightButtons();
    // Turns a mouse point back into the button's upright axes, where its edges are level. For a
    // button centred at (50, 50) and turned a quarter, the point (50, 80) becomes (80, 50), on its
    // right side.
    const auto local = [](const HighlightButton& button, const QPointF& point) {
        return turnedAbout(point, button.rect().center(), -button.rotation());
    };
    // A resize that keeps the aspect ratio does not snap, since shifting one edge on its own would
    // work against the ratio.
    if (!m_snap || keepAspectRatio) {
        for (const auto& button : selected)
            button->resize(resizeHandleIndex(anchor), keepAspectRatio, local(*button, from), local(*button, to));
        return to;
    }
    const double p = m_snapPrecission;
    const double g = m_snapGridSize;
    double bestX = std::numeric_limits<double>::max();
    double bestY = std::numeric_limits<double>::max();
    double dX = 0;
    double dY = 0;
    const Highlightscheme::ButtonList& buttons = scheme->highlightButtons();
    const QPointF delta = to - from;
    for (const auto& moving : selected) {
        // The box is moved, not resized. Only the edges being dragged are read from it, and those
        // land where the mouse takes them.
        const QRectF r = turnedBox(QRectF(moving->position() + delta, moving->size()), moving->rotation());
        std::optional<double> yEdge;
        std::optional<double> xEdge;
        // A side handle yields one edge and a corner handle two. An axis without an edge is not
        // searched and keeps a shift of 0, so dragging N never snaps sideways.
        switch (anchor) {
        case BoundingBoxAnchor::N:
            yEdge = r.top();
            break;
        case BoundingBoxAnchor::S:
            yEdge = r.bottom();
            break;
        case BoundingBoxAnchor::E:
            xEdge = r.right();
            break;
        case BoundingBoxAnchor::W:
            xEdge = r.left();
            break;
        case BoundingBoxAnchor::NE:
            yEdge = r.top();
            xEdge = r.right();
            break;
        case BoundingBoxAnchor::NW:
            yEdge = r.top();
            xEdge = r.left();
            break;
        case BoundingBoxAnchor::SW:
            yEdge = r.bottom();
            xEdge = r.left();
            break;
        case BoundingBoxAnchor::SE:
            yEdge = r.bottom();
            xEdge = r.right();
            break;
        default:
            break;
        }
        for (const auto& other : buttons) {
            if (other->selected())
                continue;
            const QRectF u = other->rect();
            if (yEdge) {
                // Edges, centre and the two gap positions compete by plain distance. With a bottom
                // at 100, gap 10, precision 5 and the dragged edge at 107, the edge itself is 7
                // away and refused, while the gap position 110 is 3 away and gives a shift of 3.
                for (double target : { u.bottom() + g, u.bottom(), u.center().y(), u.top(), u.top() - g }) {
                    if (snapCandidate(target, *yEdge, std::abs(target - *yEdge), p, bestY)) {
                        m_snapLinesY.push_back(std::round(*yEdge));
                        dY = target - *yEdge;
                    }
                }
            }
            if (xEdge) {
                for (double target : { u.right() + g, u.right(), u.center().x(), u.left(), u.left() - g }) {
                    if (snapCandidate(target, *xEdge, std::abs(target - *xEdge), p, bestX)) {
                        m_snapLinesX.push_back(std::round(*xEdge));
                        dX = target - *xEdge;
                    }
                }
            }
        }
    }
    keepUniqueGuides(m_snapLinesX);
    keepUniqueGuides(m_snapLinesY);
    // The snap is applied by moving the mouse point, so the button's own resize does the work in
    // both cases. Each button converts the points with its own rotation.
    const QPointF snapped = to + QPointF(dX, dY);
    for (const auto& button : selected)
        button->resize(resizeHandleIndex(anchor), false, local(*button, from), local(*button, snapped));
    return to;
}

// --- mouse

void HighlightschemeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // An ignored mouse event is passed on to the parent widget.
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    press(event->position(), event->modifiers(), 1);
}

void HighlightschemeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Qt sends this event in place of the second press, so a double click arrives as press,
    // release, then a press with a count of 2 and another release.
    press(event->position(), event->modifiers(), 2);
}

void HighlightschemeView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    // Move events carry no single button, so the held buttons are checked. Without the left one
    // this is a hover, which only picks the cursor.
    if (event->buttons() & Qt::LeftButton) {
        drag(point, event->modifiers());
        return;
    }
    const auto hit = std::find_if(m_boundingBoxes.begin(), m_boundingBoxes.end(),
        [&point](const BoundingBox& box) { return box.contains(point); });
    if (hit != m_boundingBoxes.end())
        setCursor(hit->cursor);
    else
        unsetCursor();
}

void HighlightschemeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    release(event->position(), event->modifiers());
}

// Looks for a target in a fixed order: resize handle, button, automation line, then empty ground,
// where a rubber band starts. The first two return early.
void HighlightschemeView::press(const QPointF& point, Qt::KeyboardModifiers modifiers, int clickCount)
{
    auto scheme = highlightscheme();
    if (!scheme)
        return;
    // Only a double click on a button sets this again, and release reads it.
    m_editName = false;
    m_selectedAutomationLine.reset();
    if (!parentWidget()) {
        if (!commandOrShift(modifiers))
            scheme->deselectAllButtons();
        refresh(false);
        return;
    }
    m_mouseDragStartPoint = point;

    // Handles go before buttons because they straddle the outline: half of a handle lies over the
    // button and would otherwise count as a press on it.
    const auto handle = std::find_if(m_boundingBoxes.begin(), m_boundingBoxes.end(),
        [&point](const BoundingBox& box) { return box.contains(point); });
    if (handle != m_boundingBoxes.end()) {
        m_mouseDragResizeFrom = handle->anchor;
        // Keeps the rectangles from before the gesture; they are taken for all selected buttons,
        // since the resize applies to each of them.
        for (const auto& button : scheme->selectedHighlightButtons())
            button->setOldRect(button->rect());
        return;
    }

    m_mouseDragResizeFrom.reset();
    m_deselectButtons.clear();
    // Deselection waits for the release, because a plain press may still become a drag of the
    // whole selection. With A, B and C selected, pressing A keeps all three and lists B and C; a
    // click then leaves A alone, while a drag empties the list and moves all three.
    if (!commandOrShift(modifiers))
        m_deselectButtons = scheme->selectedHighlightButtons();

    if (auto hit = scheme->buttonAtPoint(point)) {
        const Highlightscheme::ButtonList selected = scheme->selectedHighlightButtons();
        // Clicking the only selected button deselects it, but on release, so that it can still be
        // dragged.
        if (hit->selected() && selected.size() == 1) {
            m_deselectButtons.push_back(hit);
        } else if (hit->selected()) {
            std::erase(m_deselectButtons, hit);
            // With Command or Shift held the button leaves the selection at once; on a plain press
            // it stays selected.
            hit->setSelected(!commandOrShift(modifiers));
            m_shouldUpdateInspectors = true;
        } else {
            if (!selected.empty() && !commandOrShift(modifiers))
                scheme->deselectAllButtons();
            hit->setSelected(true);
            m_shouldUpdateInspectors = true;
        }
        // Runs after the selection has settled, so a button added by this very press has its
        // starting rectangle too.
        for (const auto& button : scheme->selectedHighlightButtons())
            button->setOldRect(button->rect());
        refresh(false);
        // The request to edit the name is sent on release. Emptying the list keeps the button
        // selected until then.
        if (clickCount == 2) {
            m_editName = true;
            m_deselectButtons.clear();
        }
        return;
    }

    for (const auto& line : m_automationLines) {
        // The first line within reach wins, in drawing order. A rubber band still starts and the
        // buttons are still deselected, so a picked line stays selected next to an empty button
        // selection unless a modifier is held.
        if (lineHit(line.startPoint, line.endPoint, point)) {
            m_selectedAutomationLine = line;
            break;
        }
    }
    if (m_shouldUpdateInspectors) {
        m_shouldUpdateInspectors = false;
        postUpdateInspectors();
    }
    m_selectionBoxStart = point;
    if (!commandOrShift(modifiers))
        scheme->deselectAllButtons();
    refresh(false);
}

// The branches are ordered by priority: copying, rubber band, dragging out a trigger, then moving
// or resizing. Each event performs one of them.
void HighlightschemeView::drag(const QPointF& point, Qt::KeyboardModifiers modifiers)
{
    auto scheme = highlightscheme();
    if (!scheme || !parentWidget())
        return;
    // An Alt drag copies once; the flag holds until release, so later steps move instead of
    // copying again.
    if ((modifiers & Qt::AltModifier) && !m_madeCopy) {
        m_madeCopy = true;
        for (const auto& button : scheme->selectedHighlightButtons()) {
            button->setSelected(false);
            auto copy = HighlightButton::copying(*button);
            scheme->addButton(copy, QStringLiteral("copy button"));
            copy->setOldRect(copy->rect());
        }
        // With no start point the next event only sets one, so movement is measured from there and
        // not from the original press.
        m_mouseDragStartPoint.reset();
        refresh(false);
        return;
    }
    if (m_selectionBoxStart) {
        rubberBandStep(*scheme, point, modifiers);
        // Release commits rectangles only when a start point exists, and a rubber band moves
        // nothing.
        m_mouseDragStartPoint.reset();
        refresh(false);
        return;
    }
    const bool triggerModifier = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier);
    // Shift has two meanings: on a resize handle it keeps the aspect ratio, elsewhere it drags out
    // a deactivating trigger. This check settles it before the trigger branch.
    const bool keepAspect = m_mouseDragResizeFrom && m_mouseDragStartPoint && (modifiers & Qt::ShiftModifier);
    if (!keepAspect && triggerModifier && scheme->selectedHighlightButtons().size() == 1) {
        dragTriggerStep(*scheme, point, modifiers);
        return;
    }
    if (!m_mouseDragStartPoint) {
        m_mouseDragStartPoint = point;
        // A drag has begun, so the deselection meant for a plain click is called off.
        m_deselectButtons.clear();
        refresh(false);
        return;
    }
    // Only what the step moves is painted again: the selection before and after, its lines and the guides.
    QRegion dirty = movingRegion(*scheme);
    // Changing button rectangles can report back through highlightschemeDidChange; the flag stops
    // such reports from queueing a repaint of the whole view.
    m_applyingDragStep = true;
    if (m_mouseDragResizeFrom)
        m_mouseDragStartPoint
            = resizeSelectedButtons(*m_mouseDragResizeFrom, keepAspect, *m_mouseDragStartPoint, point);
    else
        m_mouseDragStartPoint = moveSelectedButtons(*m_mouseDragStartPoint, point);
    m_applyingDragStep = false;
    // Added to the region taken before the step: the old places have to be erased and the new ones
    // drawn.
    dirty += movingRegion(*scheme);
    m_deselectButtons.clear();
    update(dirty);
}

QRegion HighlightschemeView::movingRegion(Highlightscheme& scheme)
{
    QRegion region;
    const auto add = [&region](const QRectF& rect) { region += rect.toAlignedRect(); };
    // These bare pointers are used only within this call, while the scheme holds the buttons.
    std::vector<const HighlightButton*> moving;
    for (const auto& button : scheme.highlightButtons()) {
        if (!button->selected())
            continue;
        moving.push_back(button.get());
        add(button->rectWithInset());
    }
    const auto isMoving = [&moving](const std::shared_ptr<HighlightButton>& button) {
        return button && std::find(moving.begin(), moving.end(), button.get()) != moving.end();
    };
    // Lines drawn last time that end on a moving button, and where they run now.
    const auto addLine = [&](const AutomationLine& line) {
        // Stays empty for an element of neither known kind; then only the area where it was last
        // drawn is marked.
        std::optional<std::pair<QPointF, QPointF>> now;
        if (auto* trigger = dynamic_cast<HighlightTrigger*>(line.element.get())) {
            if (!isMoving(trigger->triggerButton()) && !isMoving(trigger->triggeredButton()))
                return;
            now = { { buttonPoint(*trigger->triggerButton(),
                          trigger->type() == HighlightTriggerType::onActivate ? ButtonPoint::leftMiddle
                                                                              : ButtonPoint::rightMiddle),
                buttonPoint(*trigger->triggeredButton(), ButtonPoint::topCenter) } };
        } else if (auto* state = dynamic_cast<HighlightButtonPushState*>(line.element.get())) {
            auto owner = state->states() ? state->states()->button() : nullptr;
            auto pushed = state->pushedButton();
            if (!owner || !pushed || (!isMoving(owner) && !isMoving(pushed)))
                return;
            now = { { buttonPoint(*owner, ButtonPoint::bottomCenter), buttonPoint(*pushed, ButtonPoint::topCenter) } };
        }
        constexpr double margin = 14; // the arrow head, the dot and the glow
        // The margin also gives level lines an area: one from (0, 50) to (100, 50) covers x from
        // -14 to 114 and y from 36 to 64.
        add(QRectF(line.startPoint, line.endPoint).normalized().adjusted(-margin, -margin, margin, margin));
        if (now)
            add(QRectF(now->first, now->second).normalized().adjusted(-margin, -margin, margin, margin));
    };
    for (const auto& line : m_automationLines)
        addLine(line);
    // The selected line is not in the list above, because drawing leaves it out, so it needs its
    // own turn.
    if (m_selectedAutomationLine)
        addLine(*m_selectedAutomationLine);
    // Three points across, starting one before the guide, cover its 1 point stroke on either side.
    for (double x : m_snapLinesX)
        add(QRectF(x - 1, 0, 3, height()));
    for (double y : m_snapLinesY)
        add(QRectF(0, y - 1, width(), 3));
    return region;
}

void HighlightschemeView::highlightschemeDidChange()
{
    // A drag step repaints what it moved itself.
    if (!m_applyingDragStep)
        refresh(false);
}

void HighlightschemeView::dragTriggerStep(
    Highlightscheme& scheme, const QPointF& point, Qt::KeyboardModifiers modifiers)
{
    // Type and action are fixed by the step that creates the trigger; later steps only move its
    // loose end, even if the mouse changes sides or the keys change.
    if (m_dragTrigger) {
        m_dragTrigger->mousePosition = point;
    } else {
        // The caller has checked that exactly one button is selected, so the front element exists.
        const auto source = scheme.selectedHighlightButtons().front();
        std::optional<HighlightTriggerType> type;
        // The side picks the type and matches where the line starts. With a centre at 100, a mouse
        // at 90 makes an activation trigger; at 110 it makes a deactivation trigger, which only
        // Highlight and Toggle buttons can start.
        if (source->rect().center().x() > point.x()) {
            if (source->type() != HighlightButtonType::Visual)
                type = HighlightTriggerType::onActivate;
        } else if (source->type() == HighlightButtonType::Highlight || source->type() == HighlightButtonType::Toggle) {
            type = HighlightTriggerType::onDeactivate;
        }
        // Shift outranks Ctrl when both are held, and Meta alone gives an activating trigger.
        const HighlightTriggerActionType action = (modifiers & Qt::ShiftModifier)
            ? HighlightTriggerActionType::deactivate
            : (modifiers & Qt::ControlModifier) ? HighlightTriggerActionType::toggle
                                                : HighlightTriggerActionType::activate;
        // A source that cannot start this type leaves no trigger, and the next step tries again
        // with the new mouse position.
        if (type)
            m_dragTrigger = DragTrigger { *type, action, point };
    }
    refresh(false);
}

void HighlightschemeView::rubberBandStep(Highlightscheme& scheme, const QPointF& point, Qt::KeyboardModifiers modifiers)
{
    m_selectionBoxEnd = point;
    const QRectF band = QRectF(*m_selectionBoxStart, point).normalized();
    for (const auto& button : scheme.highlightButtons()) {
        // Touching the band is enough. Selection is worked out anew at each step, so a plain band
        // releases buttons it no longer touches, while with Command or Shift they stay selected.
        if (band.intersects(buttonBox(*button))) {
            button->setSelected(true);
            m_shouldUpdateInspectors = true;
        } else if (!commandOrShift(modifiers)) {
            button->setSelected(false);
            m_shouldUpdateInspectors = true;
        }
    }
    m_deselectButtons.clear();
}

void HighlightschemeView::release(const QPointF& point, Qt::KeyboardModifiers modifiers)
{
    auto scheme = highlightscheme();
    if (!scheme)
        return;
    if (parentWidget() && m_dragTrigger) {
        const auto target = scheme->buttonAtPoint(point);
        const Highlightscheme::ButtonList selected = scheme->selectedHighlightButtons();
        // Dropping on any button ends the trigger drag here; only a button other than the source
        // and not Visual gets a trigger. A drop on empty ground falls through to the general
        // cleanup.
        if (target && selected.size() == 1) {
            const auto& source = selected.front();
            if (target != source && target->type() != HighlightButtonType::Visual)
                scheme->editTrigger(m_dragTrigger->type, m_dragTrigger->action, std::nullopt, source, target);
            m_dragTrigger.reset();
            refresh(false);
            postUpdateInspectors();
            return;
        }
    }
    // The start point survives a click, a move and a resize, so all of those commit; after a
    // rubber band it is gone.
    if (parentWidget() && m_mouseDragStartPoint) {
        scheme->commitSelectedButtonRects();
        m_shouldUpdateInspectors = true;
    }
    // A Control-click (Meta here: Ctrl is the command key) is a right click: the menu comes while the press's
    // selection still stands, so a command acts on all of it; the deselection below follows once it closes. A
    // trigger line dragged out with Control and dropped beside the buttons was no click: no menu.
    if (parentWidget() && (modifiers & Qt::MetaModifier) && !m_dragTrigger) {
        const QPointer<HighlightschemeView> alive(this);
        // The menu runs its own event loop, in which a command may destroy this view. The guarded
        // pointer tells, and no member may be touched after that.
        if (QMenu* menu = menuForPoint(point); menu && !menu->actions().isEmpty())
            menu->exec(mapToGlobal(point.toPoint()), menu->actions().constFirst());
        if (!alive)
            return;
    }
    // Carries out the deselection that press postponed and that no drag called off.
    if (!m_deselectButtons.empty()) {
        for (const auto& button : m_deselectButtons)
            button->setSelected(false);
        m_shouldUpdateInspectors = true;
    }
    if (m_editName)
        NotificationCenter::defaultCenter().post(
            QString::fromLatin1(NotificationName::inspectorEditName), scheme.get());
    m_dragTrigger.reset();
    m_selectionBoxStart.reset();
    m_selectionBoxEnd.reset();
    m_mouseDragResizeFrom.reset();
    m_mouseDragStartPoint.reset();
    m_madeCopy = false;
    m_snapLinesX.clear();
    m_snapLinesY.clear();
    // Whatever the gesture changed, the inspectors hear of it once, after the selection is final.
    if (m_shouldUpdateInspectors) {
        m_shouldUpdateInspectors = false;
        postUpdateInspectors();
    }
    // The only refresh that asks for a new frame size, so the view grows after a button was moved
    // outwards and not during the drag.
    refresh(true);
}

// --- keys

void HighlightschemeView::removeSelection()
{
    auto scheme = highlightscheme();
    if (!scheme)
        return;
    for (const auto& button : scheme->selectedHighlightButtons())
        scheme->removeButton(button, QStringLiteral("remove button"));
    // The stored line shares ownership of its element, so the element still exists even if
    // removing a button has just dropped it from the scheme.
    if (m_selectedAutomationLine && m_selectedAutomationLine->element)
        m_selectedAutomationLine->element->removeAutomation();
    m_selectedAutomationLine.reset();
    postUpdateInspectors();
    refresh(false);
}

void HighlightschemeView::keyPressEvent(QKeyEvent* event)
{
    auto scheme = highlightscheme();
    const auto code = KeyCodes::keyCode(event->key(), event->modifiers());
    // Without a scheme or a known key code the base class gets the event, and it ignores keys it
    // does not use so that a parent can handle them.
    if (!scheme || !code) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (*code) {
    case KeyCodes::Key::Delete:
    case KeyCodes::Key::ForwardDelete:
        removeSelection();
        break;
    case KeyCodes::Key::LeftArrow:
        scheme->moveButtons(Highlightscheme::Direction::left);
        break;
    case KeyCodes::Key::RightArrow:
        scheme->moveButtons(Highlightscheme::Direction::right);
        break;
    case KeyCodes::Key::DownArrow:
        scheme->moveButtons(Highlightscheme::Direction::down);
        break;
    case KeyCodes::Key::UpArrow:
        scheme->moveButtons(Highlightscheme::Direction::up);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Reached only by the keys handled above; accepting stops the event from going on to the
    // parent.
    event->accept();
}
