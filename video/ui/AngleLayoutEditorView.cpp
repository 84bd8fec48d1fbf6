/*
 * Edits the tiles of the current layout in place: the mouse, key and menu handlers write straight
 * into the positions held in m_layouts and announce finished changes with layoutEdited. Painting
 * is part of that data path, since paintEvent first shifts the tiles to centre them and then calls
 * apply on the layout. Selection, dragging and menu items refer to a position by its index, so
 * these indexes are cleared or checked again when the list may have changed. A drag runs from
 * press through move to release, and only the release snaps the tile.
 */
#include "video/ui/AngleLayoutEditorView.h"

#include "platform/Localized.h"
#include "services/ColorExtensions.h"
#include "services/ImageExtensions.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

namespace {

// Position indexes ordered by zIndex, equal ones in list order.
std::vector<int> angleLayoutByZIndex(const std::vector<AnglePositionPreset>& positions, bool descending)
{
    std::vector<int> order(positions.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts indexes and leaves the positions where they are, because m_selected, m_dragged and the
    // menu items all address positions by their place in the list.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return descending ? positions[size_t(a)].zIndex > positions[size_t(b)].zIndex
                          : positions[size_t(a)].zIndex < positions[size_t(b)].zIndex;
    });
    return order;
}

// The first path of a file drag, if its first entry is a local file.
std::optional<QString> angleLayoutDraggedPath(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty() || !data->urls().front().isLocalFile())
        return std::nullopt;
    return data->urls().front().toLocalFile();
}

} // namespace

AngleLayoutEditorView::AngleLayoutEditorView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("angleLayoutEditorView"));
    // Without this Qt sends the widget no drag events; the click focus below is what lets a Delete
    // key reach keyPressEvent after a tile was clicked.
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(480, 320);
}

// An index outside the list becomes -1. The selection and the dragged tile are dropped because
// their indexes belong to the previous layout's positions. Neither a repaint nor an update of the
// info views happens here; the caller has to ask for those.
void AngleLayoutEditorView::setCurrentIndex(int index)
{
    m_current = index >= 0 && index < int(m_layouts.size()) ? index : -1;
    m_selected.reset();
    m_dragged.reset();
}

// Checks the range again on each call, because the owner can shrink the list through layouts()
// after the index was set. The pointer leads into the vector, so it must not be kept across a
// change of the list.
AngleLayoutPreset* AngleLayoutEditorView::currentLayout()
{
    return m_current >= 0 && m_current < int(m_layouts.size()) ? &m_layouts[size_t(m_current)] : nullptr;
}

// The labels are kept as plain pointers and not owned. Null is allowed, as updateLayoutInfo skips
// a missing one.
void AngleLayoutEditorView::setInfoViews(QLabel* hotkey, QLabel* colorImage)
{
    m_hotkey = hotkey;
    m_colorImage = colorImage;
}

void AngleLayoutEditorView::updateLayoutInfo()
{
    const AngleLayoutPreset* layout = currentLayout();
    if (m_hotkey)
        m_hotkey->setText(layout && layout->hotkey ? layout->hotkey->stringValue().value_or(QString()) : QString());
    if (m_colorImage) {
        if (layout && layout->color)
            m_colorImage->setPixmap(QPixmap::fromImage(
                tinted(bundledSymbolImage(QStringLiteral("largecircle.fill.circle"), 20), *layout->color)));
        else
            m_colorImage->clear();
    }
    // With no remembered rectangle, the next placeCentred measures the tiles of the layout afresh,
    // even in the middle of a drag.
    m_lastTotalRect.reset();
}

QPointF AngleLayoutEditorView::nextPositionOrigin() const
{
    const AngleLayoutPreset* layout = m_current >= 0 ? &m_layouts[size_t(m_current)] : nullptr;
    if (layout && !layout->positions.empty()) {
        // Both maxima start at 0 and are taken separately, so they may come from different tiles:
        // 160 x 90 tiles at (0, 0) and (160, 90) give (320, 90).
        double right = 0, top = 0;
        for (const AnglePositionPreset& position : layout->positions) {
            right = std::max(right, position.rectValue().right());
            top = std::max(top, position.rectValue().top());
        }
        return { right, top };
    }
    // Centres a full-size tile: in a view of 480 x 320 a tile of 160 x 90 gets the origin (160,
    // 115).
    const QRectF visible = QRectF(rect());
    return { visible.center().x() - AnglePositionPreset::fullWidth / 2,
        visible.center().y() - AnglePositionPreset::fullHeight / 2 };
}

std::optional<int> AngleLayoutEditorView::positionAt(const QPointF& point) const
{
    if (m_current < 0)
        return std::nullopt;
    const auto& positions = m_layouts[size_t(m_current)].positions;
    // Goes from the highest zIndex down, so where tiles overlap the click goes to the one stacked
    // higher.
    for (int index : angleLayoutByZIndex(positions, true)) {
        if (positions[size_t(index)].rectValue().contains(point))
            return index;
    }
    return std::nullopt;
}

void AngleLayoutEditorView::mousePressEvent(QMouseEvent* event)
{
    if (!currentLayout() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_selected = positionAt(event->position());
    // A press only selects. m_dragged stays empty until the mouse moves, which is how the release
    // tells a click from a drag.
    m_dragged.reset();
    if (m_selected) {
        const QRectF frame = currentLayout()->positions[size_t(*m_selected)].rectValue();
        // Remembers where inside the tile it was grabbed, so it doesn't jump to the pointer. A
        // tile at (100, 100) pressed at (130, 110) gives (-30, -10); moving to (200, 150) then
        // puts it at (170, 140).
        m_dragOffset = frame.topLeft() - event->position();
    }
    update();
}

void AngleLayoutEditorView::mouseMoveEvent(QMouseEvent* event)
{
    AngleLayoutPreset* layout = currentLayout();
    if (!layout || !(event->buttons() & Qt::LeftButton))
        return;
    // Tells placeCentred to hold on to the last total rectangle while the button is down.
    m_isDragging = true;
    if (m_selected) {
        m_dragged = m_selected;
        AnglePositionPreset& position = layout->positions[size_t(*m_dragged)];
        QRectF frame = position.rectValue();
        frame.moveTopLeft(event->position() + m_dragOffset);
        position.rect = frame;
    }
    update();
}

void AngleLayoutEditorView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Cleared before the early return below, so that centring on the real extent of the tiles
    // resumes after each left release.
    m_isDragging = false;
    // After a plain click there is nothing to snap, and the selection stays for the Delete key.
    // After a real drag it is cleared along with m_dragged.
    if (!currentLayout() || !m_dragged)
        return;
    snapDropped(*m_dragged);
    m_dragged.reset();
    m_selected.reset();
    update();
    emit layoutEdited();
}

// Moves the dropped tile flush to its neighbours. Each other tile proposes one x and one y, and
// the proposal nearest to the drop wins on each axis separately, so the two may come from
// different tiles. Requires a current layout and a valid index.
void AngleLayoutEditorView::snapDropped(int index)
{
    auto& positions = currentLayout()->positions;
    AnglePositionPreset& dropped = positions[size_t(index)];
    const QRectF r = dropped.rectValue();
    for (size_t other = 0; other < positions.size(); ++other) {
        // Picture in picture: a tile dropped inside another stays where it is.
        if (int(other) != index && positions[other].rectValue().contains(r))
            return;
    }
    // These stay empty when the dropped tile is the only one, and it then keeps its place.
    std::optional<double> bestX, bestY;
    for (size_t other = 0; other < positions.size(); ++other) {
        if (int(other) == index)
            continue;
        const QRectF q = positions[other].rectValue();
        double x;
        // Tiles apart from each other are put edge to edge. Where their horizontal ranges overlap,
        // the left edges are aligned if the other's centre lies further right, otherwise the right
        // edges. With q from 0 to 160 and r from 170 to 330, x becomes 160, closing the gap of 10.
        if (q.right() < r.left())
            x = q.right();
        else if (q.left() > r.right())
            x = q.left() - r.width();
        else if (q.center().x() > r.center().x())
            x = q.left();
        else
            x = q.right() - r.width();
        // The same choice for the vertical axis. With q from 0 to 90 and r from 5 to 95 the ranges
        // overlap and q's centre is higher, so the bottoms are aligned: 90 - 90 gives y = 0.
        double y;
        if (q.top() > r.bottom())
            y = q.top() - r.height();
        else if (q.bottom() < r.top())
            y = q.bottom();
        else if (q.center().y() > r.center().y())
            y = q.top();
        else
            y = q.bottom() - r.height();
        // The comparison is strict, so of two equally near proposals the tile earlier in the list
        // wins.
        if (!bestX || std::abs(x - r.left()) < std::abs(*bestX - r.left()))
            bestX = x;
        if (!bestY || std::abs(y - r.top()) < std::abs(*bestY - r.top()))
            bestY = y;
    }
    if (bestX && bestY)
        dropped.rect = QRectF(QPointF(*bestX, *bestY), r.size());
}

void AngleLayoutEditorView::keyPressEvent(QKeyEvent* event)
{
    AngleLayoutPreset* layout = currentLayout();
    const bool deleteKey = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    // Anything that isn't a deletion of an existing tile goes on to the base class, so other keys
    // keep their normal handling.
    if (!layout || !deleteKey || !m_selected || *m_selected >= int(layout->positions.size())) {
        QWidget::keyPressEvent(event);
        return;
    }
    layout->positions.erase(layout->positions.begin() + *m_selected);
    layout->refreshPositionPresets();
    // Erasing moves the later positions down by one, so an index kept from before would point at a
    // different tile.
    m_selected.reset();
    m_dragged.reset();
    event->accept();
    update();
    emit layoutEdited();
}

// Gives all positions consecutive zIndexes while the others keep their relative order. With three
// tiles at 0, 5 and 5, moving the first to the top numbers the others 0 and 1 and it 2; moving the
// last to the bottom gives the others 1 and 2 and it 0.
void AngleLayoutEditorView::renumberAround(int index, bool toTop)
{
    auto& positions = currentLayout()->positions;
    qint16 next = toTop ? 0 : 1;
    // The order is computed once, before the loop writes, so the new numbers can't disturb it.
    for (int other : angleLayoutByZIndex(positions, false)) {
        if (other != index)
            positions[size_t(other)].zIndex = next++;
    }
    positions[size_t(index)].zIndex = toTop ? next : 0;
}

// Trades zIndexes with the first tile exactly one step away. A tile at 1 moved up trades with one
// at 2; without a tile at that number nothing changes.
void AngleLayoutEditorView::swapWithNeighbour(int index, int step)
{
    auto& positions = currentLayout()->positions;
    const qint16 z = positions[size_t(index)].zIndex;
    // At the ends of the qint16 range z + step would not fit, and the cast would wrap round to the
    // other end.
    if ((step > 0 && z == std::numeric_limits<qint16>::max()) || (step < 0 && z == std::numeric_limits<qint16>::min()))
        return;
    const qint16 neighbour = qint16(z + step);
    const auto found = std::find_if(positions.begin(), positions.end(),
        [&](const AnglePositionPreset& position) { return position.zIndex == neighbour; });
    if (found == positions.end())
        return;
    found->zIndex = z;
    positions[size_t(index)].zIndex = neighbour;
}

// Shared frame of the four stacking commands. The checks here are what allow renumberAround and
// swapWithNeighbour to use the layout and the index unchecked.
void AngleLayoutEditorView::restack(int index, const std::function<void(int)>& change)
{
    if (!currentLayout() || index < 0 || index >= int(currentLayout()->positions.size()))
        return;
    change(index);
    update();
    emit layoutEdited();
}

void AngleLayoutEditorView::layoutMoveTop(int index)
{
    restack(index, [this](int position) { renumberAround(position, true); });
}

void AngleLayoutEditorView::layoutMoveUp(int index)
{
    restack(index, [this](int position) { swapWithNeighbour(position, 1); });
}

void AngleLayoutEditorView::layoutMoveDown(int index)
{
    restack(index, [this](int position) { swapWithNeighbour(position, -1); });
}

void AngleLayoutEditorView::layoutMoveBottom(int index)
{
    restack(index, [this](int position) { renumberAround(position, false); });
}

QMenu* AngleLayoutEditorView::menuForPoint(const QPointF& point)
{
    const std::optional<int> hit = positionAt(point);
    if (!hit)
        return nullptr;
    const int index = *hit;
    const AnglePositionPreset& position = currentLayout()->positions[size_t(index)];
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("angleLayoutEditorMenu"));
    const char* comment = "context menu angle layout editor";
    // Each item acts on the position it was built for, if that is still there.
    const auto onPosition = [this, index](auto change) {
        // The position is looked up again by index when the item is triggered. A reference taken
        // while building the menu could dangle by then, as the list may have changed in between.
        return [this, index, change] {
            AngleLayoutPreset* layout = currentLayout();
            if (!layout || index >= int(layout->positions.size()))
                return;
            change(layout->positions[size_t(index)]);
            emit layoutEdited();
        };
    };
    QAction* audio = menu->addAction(localized("Audio", comment));
    audio->setObjectName(QStringLiteral("toggleAudio"));
    audio->setCheckable(true);
    audio->setChecked(position.audio);
    connect(audio, &QAction::triggered, this, onPosition([](AnglePositionPreset& p) { p.toggleAudio(); }));
    menu->addSeparator();
    const struct {
        const char* name;
        const char* title;
        void (AngleLayoutEditorView::*move)(int);
    } moves[] = { { "layoutMoveTop", "Move to top", &AngleLayoutEditorView::layoutMoveTop },
        { "layoutMoveUp", "Move up", &AngleLayoutEditorView::layoutMoveUp },
        { "layoutMoveDown", "Move down", &AngleLayoutEditorView::layoutMoveDown },
        { "layoutMoveBottom", "Move to bottom", &AngleLayoutEditorView::layoutMoveBottom } };
    for (const auto& move : moves) {
        QAction* item = menu->addAction(localized(move.title, comment));
        item->setObjectName(QLatin1String(move.name));
        // Needs no onPosition wrapper, because restack checks the index and emits layoutEdited
        // itself.
        connect(item, &QAction::triggered, this, [this, index, method = move.move] { (this->*method)(index); });
    }
    menu->addSeparator();
    for (const auto& [title, scale] : { std::pair { "Scale 100%", 1.0 }, std::pair { "Scale 50%", 0.5 },
             std::pair { "Scale 25%", 0.25 } }) {
        QAction* item = menu->addAction(localized(title, comment));
        item->setObjectName(QStringLiteral("changeScale"));
        item->setData(scale);
        item->setCheckable(true);
        // Exact comparison works for these factors, since 1, 0.5 and 0.25 have exact float values.
        item->setChecked(position.scale == float(scale));
        connect(item, &QAction::triggered, this,
            onPosition([factor = scale](AnglePositionPreset& p) { p.changeScale(QVariant(factor)); }));
    }
    menu->addSeparator();
    for (int angle = 1; angle <= 10; ++angle) {
        QAction* item = menu->addAction(
            localized("Shows angle %@", "context menu angle layout editor, arg = index of the angle", QString::number(angle)));
        item->setObjectName(QStringLiteral("selectAngle"));
        item->setData(angle);
        connect(item, &QAction::triggered, this,
            onPosition([angle](AnglePositionPreset& p) { p.selectAngle(QVariant(angle)); }));
    }
    update();
    return menu;
}

void AngleLayoutEditorView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = menuForPoint(QPointF(event->pos()));
    if (!menu)
        return;
    // popup returns at once, so the menu has to outlive this method. It is a child of the canvas,
    // and without this attribute closed menus would pile up until the canvas goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The chosen item's change shows once the menu is gone.
    connect(menu, &QMenu::aboutToHide, this, [this] { QTimer::singleShot(100, this, qOverload<>(&QWidget::update)); });
    menu->popup(event->globalPos());
}

void AngleLayoutEditorView::dragEnterEvent(QDragEnterEvent* event)
{
    const std::optional<QString> path = angleLayoutDraggedPath(event->mimeData());
    const QString suffix = path ? QFileInfo(*path).suffix().toLower() : QString();
    const bool accepted = path
        && std::any_of(expectedExt.begin(), expectedExt.end(),
            [&](const QString& extension) { return extension.toLower() == suffix; });
    if (accepted) {
        // Copy is set explicitly, so the source of the drag isn't told that its file was moved.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void AngleLayoutEditorView::dropEvent(QDropEvent* event)
{
    const std::optional<QString> path = angleLayoutDraggedPath(event->mimeData());
    if (!path) {
        event->ignore();
        return;
    }
    // Only the exact extension imports; another case of it is taken and dropped without effect.
    if (QFileInfo(*path).suffix() == expectedExt.front())
        emit importRequested(*path);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Shifts all tiles by the same amount so that their total rectangle sits in the middle of the
// view. Requires a current layout, which paintEvent has checked.
void AngleLayoutEditorView::placeCentred()
{
    AngleLayoutPreset* layout = currentLayout();
    // During a drag the extent of the tiles changes with each move, and centring on it would push
    // them away under the pointer. Using the remembered rectangle keeps them still: in a view of
    // 800 x 600 a total of 320 x 90 was placed at (240, 255), the same origin results again, and
    // the shift is 0.
    const QRectF total = m_isDragging && m_lastTotalRect ? *m_lastTotalRect : layout->rect();
    const QPointF origin(width() / 2.0 - total.width() / 2, height() / 2.0 - total.height() / 2);
    m_lastTotalRect = QRectF(origin, total.size());
    if (layout->positions.empty())
        return;
    const QPointF shift = origin - total.topLeft();
    for (AnglePositionPreset& position : layout->positions)
        position.rect = position.rectValue().translated(shift);
}

void AngleLayoutEditorView::paintEvent(QPaintEvent*)
{
    AngleLayoutPreset* layout = currentLayout();
    if (!layout)
        return;
    // Has to come before any drawing, because it changes the rectangles that are read below.
    placeCentred();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::Text);
    const QImage speaker = tinted(bundledSymbolImage(QStringLiteral("speaker.wave.2"), 20), text);
    // Draws from the lowest zIndex up, so higher tiles cover lower ones.
    for (int index : angleLayoutByZIndex(layout->positions, false)) {
        const AnglePositionPreset& position = layout->positions[size_t(index)];
        const QRectF frame = position.rectValue();
        const bool selected = m_selected == index;
        painter.fillRect(frame,
            selected ? withAlpha(palette().color(QPalette::Highlight), 0.9)
                     : withAlpha(palette().color(QPalette::Button), 0.7));
        QFont font = painter.font();
        // Follows the tile's scale: 30 pixels at 100%, 15 at 50%, 8 at 25%. The minimum of 1 is
        // there because Qt rejects a pixel size of 0.
        font.setPixelSize(std::max(1, int(std::lround(30 * position.scale))));
        painter.setFont(font);
        painter.setPen(text);
        const QString number = QString::number(position.angle);
        const QFontMetricsF metrics(font);
        const double textWidth = metrics.horizontalAdvance(number);
        painter.drawText(QRectF(frame.center().x() - textWidth / 2, frame.center().y() - 15 * position.scale,
                             textWidth + 1, metrics.height()),
            Qt::AlignLeft | Qt::AlignTop, number);
        if (position.audio)
            painter.drawImage(QRectF(frame.right() - 20, frame.top(), 20, 20), speaker);
        painter.setPen(QPen(text, 2));
        // Keeps drawRect to the outline, so that it can't fill over the number and the speaker.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame);
    }
    layout->apply();
}
