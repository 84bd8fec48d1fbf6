/*
 * Turns clicks and hot keys on a scheme's buttons into presses on the entry now playing in the
 * sub-video window, and takes scheme files by drag and drop. Both kinds of input go through
 * `pressTarget`, which supplies the entry and the playback offset within it, or nothing when no
 * press is possible. The presses report back through `Panel`, which forwards redraws to this view
 * and, once a press has ended, reloads a playlist document.
 */
#include "subvideo/ui/SubVideoHighlightschemeView.h"

#include "media/Player.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/PlaylistDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonSubVideoPress.h"
#include "scheme/Highlightscheme.h"
#include "scheme/SubVideoPanel.h"
#include "services/Functions.h"
#include "services/HotKey.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SubVideoView.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include <algorithm>

// The panel as the presses see it: held weakly by their timers, it outlives nothing.
class SubVideoHighlightschemeView::Panel : public SubVideoPanel {
public:
    explicit Panel(SubVideoHighlightschemeView* view)
        : m_view(view)
    {
    }
    void redraw(HighlightButton& button) override
    {
        // A press can outlast the view, so the pointer is checked on each call.
        if (m_view)
            m_view->redraw(button);
    }
    void pressEnded() override
    {
        const std::shared_ptr<Highlightscheme> scheme = m_view ? m_view->highlightscheme() : nullptr;
        // For a scheme whose document is of another kind, or when the view or scheme is gone,
        // nothing is reloaded.
        if (auto* playlist = scheme ? dynamic_cast<PlaylistDocument*>(scheme->document()) : nullptr)
            playlist->reloadAsync();
    }

private:
    // A `QPointer` becomes null by itself when the view is destroyed.
    QPointer<SubVideoHighlightschemeView> m_view;
};

SubVideoHighlightschemeView::SubVideoHighlightschemeView(QWidget* parent)
    : HighlightschemeDrawView(parent)
    , m_panel(std::make_shared<Panel>(this))
{
    setObjectName(QStringLiteral("SubVideoHighlightschemeView"));
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
}

SubVideoHighlightschemeView::~SubVideoHighlightschemeView() = default;

void SubVideoHighlightschemeView::highlightschemeDidChange()
{
    // The splash view stands in for a missing scheme, so it is visible exactly while there is
    // none.
    if (m_splashView)
        m_splashView->setVisible(!highlightscheme());
    HighlightschemeDrawView::highlightschemeDidChange();
}

std::optional<double> SubVideoHighlightschemeView::currentTimeInHighlight() const
{
    if (!m_subVideoView || m_subVideoView->isTornDown())
        return std::nullopt;
    const std::shared_ptr<SubVideoHighlight>& entry = m_subVideoView->currentHighlight();
    if (!entry)
        return std::nullopt;
    const Player* player = m_subVideoView->player();
    // The player's time runs over the whole composition: with an entry starting at 20, time 23.5
    // gives 3.5. Without a player the time counts as 0.
    const double offset = (player ? player->currentTime().seconds() : 0) - entry->start();
    // Between two entries, or past the last, nothing is being played.
    if (offset < 0 || offset > entry->playbackDuration())
        return std::nullopt;
    return offset;
}

// A missing scheme or a time outside the entry ends quietly, while an entry in a combined row also
// shows a warning. Callers should therefore ask only when the user really tries to press
// something. A result also guarantees that `highlightscheme()` is not null.
std::optional<std::pair<std::shared_ptr<SubVideoHighlight>, double>> SubVideoHighlightschemeView::pressTarget()
{
    if (!highlightscheme())
        return std::nullopt;
    const std::optional<double> offset = currentTimeInHighlight();
    if (!offset)
        return std::nullopt;
    // `m_subVideoView` and its current entry need no check here, because an offset exists only
    // when both do.
    std::shared_ptr<SubVideoHighlight> entry = m_subVideoView->currentHighlight();
    if (const auto* clip = dynamic_cast<const Highlight*>(entry->highlight().get())) {
        const std::shared_ptr<Row> row = clip->row();
        const std::shared_ptr<Timeline> timeline = row ? row->timeline().lock() : nullptr;
        if (timeline) {
            const auto& rows = timeline->rows();
            // A row that is not among its timeline's own rows is treated as a combined one. A clip
            // without a row, or whose timeline is gone, is not held back.
            if (std::find(rows.begin(), rows.end(), row) == rows.end()) {
                Functions::showMessage(
                    localized("You can not add events to a combined row in event mode. Please select a direct row of "
                              "highlights or events.",
                        "error when adding events to a combined row in timeline event mode."),
                    AlertStyle::warning, window());
                return std::nullopt;
            }
        }
    }
    return std::pair { std::move(entry), *offset };
}

bool SubVideoHighlightschemeView::pressButtonAt(const QPointF& point)
{
    // Asked before the button is looked up, as the lookup needs the scheme. A click beside the
    // buttons can thus bring up the combined row warning too.
    const auto target = pressTarget();
    if (!target)
        return false;
    const std::shared_ptr<HighlightButton> button = highlightscheme()->buttonAtPoint(point);
    if (!button)
        return false;
    HighlightButtonSubVideoPress::press(*button, target->first, m_panel, target->second);
    return true;
}

bool SubVideoHighlightschemeView::handleKeyDown(QKeyEvent& event)
{
    // A held key repeats; one tag is one press.
    if (event.isAutoRepeat() || !highlightscheme())
        return false;
    const Highlightscheme::ButtonList buttons = highlightscheme()->highlightButtons();
    // Matching comes before `pressTarget`, so that unrelated keys cause no warning and remain free
    // for others to handle.
    const bool matches = std::any_of(buttons.begin(), buttons.end(),
        [&event](const auto& button) { return button->hotKey() && button->hotKey()->matches(event); });
    if (!matches)
        return false;
    const auto target = pressTarget();
    // The key belongs to a button, so it counts as handled even though nothing can be pressed now.
    if (!target)
        return true;
    // Several buttons may share a hot key; each is pressed, with the same entry and the same
    // offset.
    for (const auto& button : buttons)
        if (button->hotKey() && button->hotKey()->matches(event))
            HighlightButtonSubVideoPress::press(*button, target->first, m_panel, target->second);
    return true;
}

void SubVideoHighlightschemeView::redraw(HighlightButton& button)
{
    setNeedsDisplay(button);
    // The entry's events show in the window's overlay texts.
    if (m_subVideoView && !m_subVideoView->isTornDown())
        m_subVideoView->updateOverlays(m_subVideoView->currentHighlight());
}

void SubVideoHighlightschemeView::drawButton(HighlightButton& button, QPainter& painter)
{
    // Saved and restored so that one button's opacity does not carry over to whatever is painted
    // next.
    painter.save();
    painter.setOpacity(button.type() == HighlightButtonType::Highlight ? highlightButtonOpacity : 1.0);
    HighlightschemeDrawView::drawButton(button, painter);
    painter.restore();
}

void SubVideoHighlightschemeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        HighlightschemeDrawView::mousePressEvent(event);
        return;
    }
    // The result is ignored: a left press is accepted here whether or not it hit a button.
    pressButtonAt(event->position());
    event->accept();
}

namespace {

// Keeps the order of the dragged URLs and skips those that are not local files, so the first path
// is the first local file. Missing data gives an empty list.
QStringList localPathsOf(const QMimeData* data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

} // namespace

bool SubVideoHighlightschemeView::acceptsDraggedScheme(const QStringList& paths)
{
    // The first path alone decides, and the rest of the drag is not looked at. The letter case of
    // the extension does not matter here, unlike in `dropEvent`.
    return !paths.isEmpty()
        && QFileInfo(paths.front()).suffix().compare(QLatin1String(schemeExtension), Qt::CaseInsensitive) == 0;
}

void SubVideoHighlightschemeView::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDraggedScheme(localPathsOf(event->mimeData())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SubVideoHighlightschemeView::dropEvent(QDropEvent* event)
{
    const QStringList paths = localPathsOf(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    // Only the exact extension loads; another letter case is taken and dropped.
    if (QFileInfo(paths.front()).suffix() == QLatin1String(schemeExtension) && onSchemeDropped)
        onSchemeDropped(paths.front());
    event->acceptProposedAction();
}
