// Drops onto the canvas: an image file becomes a Visual button with that picture; rows dragged out of a button's
// alternate or push states are copied onto the button under the drop point.

#include "scheme/ui/HighlightschemeView.h"

#include "platform/AlertStyle.h"
#include "platform/DragType.h"
#include "platform/IndexSet.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Localized.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeStateDrag.h"
#include "services/Functions.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

#include <algorithm>

namespace {

// A dropped picture is refused rather than decoded when it would take more memory than this.
constexpr int maximumDroppedImageMiB = 256;
// Length in view units of the longer side of a button made from a large picture; droppedButtonSize
// scales down to it and never up.
constexpr double longestDroppedSide = 200;

// The type comes from the MIME database, which can look at the file's content as well as its
// suffix, so a picture with an odd suffix may still count. Remote URLs are turned down first
// because there is no local path to read.
bool isImageFile(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    // Static, so that the database object is set up once rather than for each URL of each drag
    // move.
    static const QMimeDatabase database;
    return database.mimeTypeForFile(url.toLocalFile()).name().startsWith(QLatin1String("image/"));
}

// One image among several URLs is enough here.
bool hasImageFile(const QMimeData& mime)
{
    if (!mime.hasUrls())
        return false;
    const QList<QUrl> urls = mime.urls();
    return std::any_of(urls.begin(), urls.end(), isImageFile);
}

bool offersStates(const QMimeData& mime)
{
    return mime.hasFormat(QString::fromLatin1(DragType::highlightButtonAlternateStateButton))
        || mime.hasFormat(QString::fromLatin1(DragType::highlightButtonPushStateButton));
}

// Keeps the aspect ratio and brings the longer side down to 200; a picture that already fits keeps
// its own size. 800x600 becomes 200x150, 300x600 becomes 100x200, and a 400x400 square takes the
// last return and becomes 200x200.
QSizeF droppedButtonSize(const QSizeF& image)
{
    const double width = image.width(), height = image.height();
    if (width <= longestDroppedSide && height <= longestDroppedSide)
        return image;
    if (width > height)
        return QSizeF(longestDroppedSide, height / width * longestDroppedSide);
    return QSizeF(width / height * longestDroppedSide, longestDroppedSide);
}

// Copies of the source's states at `rows` for the target, after its own; none that would wait for or push the
// target itself.
std::vector<std::shared_ptr<HighlightButtonAlternateState>> droppedAlternateStates(
    const HighlightButton& source, const std::shared_ptr<HighlightButton>& target, const std::vector<std::size_t>& rows)
{
    // The copies are created with the target's own container as their owner, so one has to exist
    // before the loop. It is set on the target directly; the list itself is only replaced by the
    // caller through the scheme.
    if (!target->alternateStates())
        target->setAlternateStates(std::make_shared<HighlightButtonAlternateStates>(target));
    const auto& into = target->alternateStates();
    // A copy of the list: appending here leaves the target's present states untouched until the
    // caller hands the result to setAlternateStates.
    auto elements = into->elements();
    for (std::size_t row : rows) {
        // Relies on the caller: the source must have alternate states and each row must lie within
        // them, which dropStates ensures with rowsWithin.
        const auto state = source.alternateStates()->elements()[row];
        const auto& conditions = state->conditionalButtons();
        // A state that waits for its own button would never show.
        if (std::find(conditions.begin(), conditions.end(), target) != conditions.end())
            continue;
        // The copy waits for the same buttons as the original; only the owner changes.
        elements.push_back(HighlightButtonAlternateState::create(
            state->name(), state->color(), state->colorVariable(), conditions, into));
    }
    return elements;
}

// The push counterpart of droppedAlternateStates, with the same preconditions on source and rows.
// It also needs the scheme, to tell whether a pushed button is still on the board.
std::vector<std::shared_ptr<HighlightButtonPushState>> droppedPushStates(const Highlightscheme& scheme,
    const HighlightButton& source, const std::shared_ptr<HighlightButton>& target, const std::vector<std::size_t>& rows)
{
    if (!target->pushStates())
        target->setPushStates(std::make_shared<HighlightButtonPushStates>(target));
    const auto& into = target->pushStates();
    auto elements = into->elements();
    for (std::size_t row : rows) {
        const auto state = source.pushStates()->elements()[row];
        const auto pushed = state->pushedButton();
        // Undo may keep a removed button alive.
        if (!pushed || pushed == target || !scheme.indexOfButton(pushed.get()))
            continue;
        elements.push_back(std::make_shared<HighlightButtonPushState>(
            state->name(), state->color(), state->colorVariable(), pushed, state->action(), into));
    }
    return elements;
}

} // namespace

// Decides for each drag move whether the place under the pointer would take the data, without
// changing anything. Pictures may land anywhere on the board; state rows need a button under the
// pointer other than the one they came from.
bool HighlightschemeView::canDrop(const QMimeData& mime, const QPointF& point)
{
    auto scheme = highlightscheme();
    // A board being read, or one only for tagging, takes nothing, as for paste.
    if (!scheme || scheme->readOnly() || (m_document && m_document->isLoading()))
        return false;
    if (hasImageFile(mime))
        return true;
    if (!offersStates(mime) || !parentWidget())
        return false;
    const auto target = scheme->buttonAtPoint(point);
    const auto drag = HighlightschemeStateDrag::source(mime);
    if (!target || !drag)
        return false;
    const auto& buttons = scheme->highlightButtons();
    // The sign is tested before the cast, since a negative index cast to unsigned would turn into
    // a huge number. The size test then guards the subscript.
    if (drag->sourceIndex >= 0 && static_cast<std::uint64_t>(drag->sourceIndex) < buttons.size()
        && buttons[static_cast<std::size_t>(drag->sourceIndex)] == target)
        return false;
    if (drag->kind == HighlightschemeStateDrag::Kind::alternateStates)
        return true;
    // Push states are refused for a Visual button; alternate states were let through above for
    // every type.
    return target->type() != HighlightButtonType::Visual;
}

// Carries out the drop and reports whether it was taken. The board's state is tested again instead
// of relying on the last canDrop, as the document may have begun loading in the meantime.
bool HighlightschemeView::performDrop(const QMimeData& mime, const QPointF& point)
{
    auto scheme = highlightscheme();
    if (!scheme || scheme->readOnly() || (m_document && m_document->isLoading()))
        return false;
    if (mime.hasUrls()) {
        const QList<QUrl> urls = mime.urls();
        // Only the first file counts; further ones are ignored.
        const auto file = std::find_if(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
        // A local file settles the matter: if it is no image the drop fails, and state rows in the
        // same data are not tried. URLs without a local file, such as a web link, fall through to
        // dropStates.
        if (file != urls.end())
            return isImageFile(*file) && dropImageFile(*scheme, file->toLocalFile(), point);
    }
    return dropStates(*scheme, mime, point);
}

bool HighlightschemeView::dropImageFile(Highlightscheme& scheme, const QString& path, const QPointF& point)
{
    QImageReader reader(path);
    // The limit is a static setting of QImageReader, in mebibytes, so it also holds for readers
    // used elsewhere afterwards. It has to be set before read, which then returns a null image for
    // a larger picture.
    reader.setAllocationLimit(maximumDroppedImageMiB);
    // Applies the orientation stored in the picture. As this happens during read, image.size()
    // below is already that of the turned picture, and a portrait photo gets a portrait button.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        Functions::showMessage(
            localized("The picture “%@” could not be read.", "scheme editor image drop", QFileInfo(path).fileName()),
            AlertStyle::warning, window());
        return false;
    }
    // The button is completed before addButton, so the board never holds one without its picture
    // or size.
    auto button = std::make_shared<HighlightButton>();
    button->setType(HighlightButtonType::Visual);
    button->setName(QString());
    button->setPosition(point);
    button->setBackgroundImage(image);
    button->setSize(droppedButtonSize(QSizeF(image.size())));
    // Comes after position and size are set, so that no rectangle worked out from earlier values
    // is kept.
    button->clearRectCache();
    scheme.deselectAllButtons();
    scheme.addButton(button, QStringLiteral("add button"));
    postUpdateInspectors();
    refresh(true);
    return true;
}

// Resolves source and target anew from the drag data and the drop point, then replaces the
// target's list in one named scheme call. Unlike canDrop it must have a valid source index,
// because the states are read from that button.
bool HighlightschemeView::dropStates(Highlightscheme& scheme, const QMimeData& mime, const QPointF& point)
{
    if (!offersStates(mime) || !parentWidget())
        return false;
    const auto target = scheme.buttonAtPoint(point);
    const auto drag = HighlightschemeStateDrag::source(mime);
    if (!target || !drag)
        return false;
    const auto& buttons = scheme.highlightButtons();
    if (drag->sourceIndex < 0 || static_cast<std::uint64_t>(drag->sourceIndex) >= buttons.size())
        return false;
    const auto source = buttons[static_cast<std::size_t>(drag->sourceIndex)];
    if (source == target)
        return false;
    if (drag->kind == HighlightschemeStateDrag::Kind::alternateStates) {
        // The rows were noted when the drag began, so they are checked against the source's
        // present list. A source without such states gives no rows and the drop is refused.
        const auto rows = source->alternateStates()
            ? TableRowDrag::rowsWithin(drag->rows, source->alternateStates()->elements().size())
            : std::nullopt;
        if (!rows)
            return false;
        scheme.setAlternateStates(
            target, droppedAlternateStates(*source, target, *rows), QStringLiteral("copy alternate states"));
    } else {
        const auto rows = source->pushStates()
            ? TableRowDrag::rowsWithin(drag->rows, source->pushStates()->elements().size())
            : std::nullopt;
        if (!rows || target->type() == HighlightButtonType::Visual)
            return false;
        scheme.setPushStates(target, droppedPushStates(scheme, *source, target, *rows), QStringLiteral("copy push states"));
    }
    refresh(false);
    // The drop also counts as taken when the copying helpers skipped every row.
    return true;
}

// Accepts by kind of data only, without looking at the position. Ignoring the event here would
// keep later move events from arriving, so a drag entering over empty canvas could never reach a
// button.
void HighlightschemeView::dragEnterEvent(QDragEnterEvent* event)
{
    // State rows are judged as the drag moves over the buttons.
    if (event->mimeData() && (hasImageFile(*event->mimeData()) || offersStates(*event->mimeData()))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void HighlightschemeView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() && canDrop(*event->mimeData(), event->position())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void HighlightschemeView::dropEvent(QDropEvent* event)
{
    if (event->mimeData() && performDrop(*event->mimeData(), event->position())) {
        // Copy is reported whatever action was proposed, so the table the rows came from is not
        // told that they moved away.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}
