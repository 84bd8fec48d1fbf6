/*
 * Turns clicks and keys on a scheme board into presses of its buttons, timed by the main video's
 * play head. Mouse and keyboard both end in press, which hands the work to HighlightButtonPress
 * and repaints the button. Other methods end or discard open presses across the board. A separate
 * path lets a hot key of an event button add an event to a given timeline or playlist highlight
 * without pressing the button.
 */
#include "scheme/ui/ToolViewHighlightschemeView.h"

#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "playlist/PlaylistEvent.h"
#include "playlist/PlaylistHighlight.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonPress.h"
#include "scheme/Highlightscheme.h"
#include "services/Functions.h"
#include "services/HotKey.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/Highlight.h"
#include "video/MainVideo.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVariantMap>

namespace {

// A settings hot key acts only with a text: an empty one is the analyst's "no key".
bool settingsKeyMatches(const char* name, const QKeyEvent& event)
{
    const std::optional<HotKey> hotKey = Preferences::getHotKey(QString::fromLatin1(name));
    return hotKey && hotKey->stringValue() && !hotKey->stringValue()->isEmpty() && hotKey->matches(event);
}

} // namespace

ToolViewHighlightschemeView::ToolViewHighlightschemeView(QWidget* parent)
    : HighlightschemeDrawView(parent)
{
    // A click on the board gives it keyboard focus; the Tab key does not reach it.
    setFocusPolicy(Qt::ClickFocus);
}

ToolViewHighlightschemeView::~ToolViewHighlightschemeView() = default;

void ToolViewHighlightschemeView::setDocument(ProjectDocument* document)
{
    m_document = document;
}

// Without a project or a main video the time is 0, so callers always get a usable number.
double ToolViewHighlightschemeView::currentTime() const
{
    if (!m_document || !m_document->mainVideo())
        return 0;
    return m_document->mainVideo()->currentTime();
}

// Callers must have checked that m_document is set and has a timeline, as pressButtonAt and
// handleKeyDown do; it is dereferenced here without a test.
void ToolViewHighlightschemeView::press(HighlightButton& button)
{
    // A press can change the board through triggers and so release the button. This reference
    // keeps it alive until the repaint below.
    const std::shared_ptr<HighlightButton> keepAlive = button.shared_from_this();
    HighlightButtonPress::press(button, m_document->timeline(), m_document, std::nullopt, currentTime());
    setNeedsDisplay(button);
}

// True only when a button was hit and pressed; a click on empty board, or without a timeline,
// gives false.
bool ToolViewHighlightschemeView::pressButtonAt(const QPointF& point)
{
    if (!m_document || !m_document->timeline() || !highlightscheme())
        return false;
    const std::shared_ptr<HighlightButton> button = highlightscheme()->buttonAtPoint(point);
    if (!button)
        return false;
    press(*button);
    return true;
}

void ToolViewHighlightschemeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        HighlightschemeDrawView::mousePressEvent(event);
        return;
    }
    pressButtonAt(event->position());
    // A left click is used up even when it hits no button. Other mouse buttons go to the base
    // class.
    event->accept();
}

// Returns true when the key was used, so the caller can pass an unused one on. Board buttons come
// before the settings keys: if a button shares the stop key, the button is pressed and nothing is
// stopped. Among buttons with the same key, the first in the list wins.
bool ToolViewHighlightschemeView::handleKeyDown(QKeyEvent& event)
{
    // A held key repeats; one tag is one press, so only its first event counts.
    if (event.isAutoRepeat())
        return false;
    if (!m_document || !m_document->timeline())
        return false;
    if (const std::shared_ptr<Highlightscheme> scheme = highlightscheme()) {
        // A copy: a press may change the board through its triggers.
        const Highlightscheme::ButtonList buttons = scheme->highlightButtons();
        for (const auto& button : buttons) {
            if (button->hotKey() && button->hotKey()->matches(event)) {
                press(*button);
                return true;
            }
        }
    }
    if (settingsKeyMatches(PreferenceIdentifier::General::stopHighlightsHotKey, event)) {
        endActiveHighlights();
        return true;
    }
    // Without a scheme there is no press to remove, so the key counts as unused.
    if (settingsKeyMatches(PreferenceIdentifier::General::removeEndHighlightHotkey, event) && highlightscheme()) {
        const std::shared_ptr<Highlightscheme> scheme = highlightscheme();
        HighlightButtonPress::removeLastPress(*scheme);
        highlightschemeDidChange();
        return true;
    }
    return false;
}

void ToolViewHighlightschemeView::endActiveHighlights()
{
    const std::shared_ptr<Highlightscheme> scheme = highlightscheme();
    if (!scheme)
        return;
    // Read once, so all presses ended by this call get the same end time.
    const double time = currentTime();
    // Works on a copy, so the loop does not depend on the scheme's own list staying unchanged
    // while presses are finished.
    const Highlightscheme::ButtonList buttons = scheme->highlightButtons();
    for (const auto& button : buttons) {
        if (HighlightButtonPress::hasOpenPress(*button)) {
            HighlightButtonPress::finish(*button, false, time);
            setNeedsDisplay(*button);
        }
    }
}

void ToolViewHighlightschemeView::cancelAfterClickButtons()
{
    const std::shared_ptr<Highlightscheme> scheme = highlightscheme();
    if (!scheme)
        return;
    const Highlightscheme::ButtonList buttons = scheme->highlightButtons();
    for (const auto& button : buttons) {
        // Only an open press whose after-click time is both enabled and above 0 is dropped. A
        // button with a time of 5 that is switched off keeps its press, as does one that is
        // enabled with 0.
        if (HighlightButtonPress::hasOpenPress(*button) && button->afterClickTime() > 0
            && button->enableAfterClickTime()) {
            HighlightButtonPress::discardPress(*button);
            setNeedsDisplay(*button);
        }
    }
}

// Skips buttons of other types even when their key matches, so the search can go on to a later
// event button with the same key. Null means no match.
std::shared_ptr<HighlightButton> ToolViewHighlightschemeView::eventButtonForKey(const QKeyEvent& event) const
{
    const std::shared_ptr<Highlightscheme> scheme = highlightscheme();
    if (!scheme)
        return nullptr;
    for (const auto& button : scheme->highlightButtons()) {
        const HighlightButtonType type = button->type();
        if (button->hotKey() && (type == HighlightButtonType::Event || type == HighlightButtonType::TimedEvent)
            && button->hotKey()->matches(event))
            return button;
    }
    return nullptr;
}

bool ToolViewHighlightschemeView::triggerHotKey(
    QKeyEvent& event, const std::shared_ptr<Highlight>& highlight, double time)
{
    // Without a highlight the lookup is skipped and the key stays unused.
    const std::shared_ptr<HighlightButton> button = highlight ? eventButtonForKey(event) : nullptr;
    if (!button)
        return false;
    // Only a timed event records the given time; a plain event stores just the button's name.
    if (button->type() == HighlightButtonType::TimedEvent)
        highlight->addTimedEvent(button->name(), std::nullopt, time);
    else
        highlight->addEvent(button->name(), std::nullopt);
    // Posted only after the event has been added, so observers that read the highlight find it
    // there.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::updateSubvideoWindows));
    return true;
}

// The playlist counterpart of triggerHotKey: the same button lookup and notification, but the
// event is built here and handed to the item.
bool ToolViewHighlightschemeView::triggerHotKeyOnPlaylistHighlight(
    QKeyEvent& event, const std::shared_ptr<PlaylistHighlight>& item, double time)
{
    const std::shared_ptr<HighlightButton> button = item ? eventButtonForKey(event) : nullptr;
    if (!button)
        return false;
    // A timed event keeps the play head's time, as on a timeline highlight; both are one step of the playlist.
    const std::optional<double> at
        = button->type() == HighlightButtonType::TimedEvent ? std::optional<double>(time) : std::nullopt;
    item->addEvent(std::make_shared<PlaylistEvent>(button->name(), at, item));
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::updateSubvideoWindows));
    return true;
}
