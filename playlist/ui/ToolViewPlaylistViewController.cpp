/*
 * Adds the tool pane's controls around the inherited outline: a filter row on top and a command
 * row below, both built once in the constructor. The display toggles mirror stored preferences and
 * are read again whenever the tab is shown. The search button follows the current playlist through
 * a change observer, which setPlaylist() moves from the old playlist to the new one and the
 * destructor takes off. Drops pass the inherited check first, then are tried as pictures, as rows
 * dragged within the outline and as timeline highlights.
 */
#include "playlist/ui/ToolViewPlaylistViewController.h"

#include "platform/DragType.h"
#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/PlaylistSearchReplaceController.h"
#include "project/ProjectDocument.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/TimelineHighlightDrag.h"
#include "timeline/ui/TimelineSearchReplaceController.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QToolButton>
#include <QUrl>

#include <tuple>

namespace {

// Draws a ring with centre (6, 6) and radius 4 and a handle from (9, 9) to (14, 14); the ring
// crosses that diagonal near (8.8, 8.8), so the two meet.
QIcon loupeIcon(const QColor& tint)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tint, 2));
    painter.drawEllipse(QRectF(2, 2, 8, 8));
    painter.drawLine(QPointF(9, 9), QPointF(14, 14));
    return QIcon(pixmap);
}

// The rows show everything but the position number unless told otherwise.
bool displayed(const QString& setting)
{
    return Preferences::getBool(
        setting, setting != QLatin1String(PreferenceIdentifier::General::playlistDisplayIndex));
}

} // namespace

ToolViewPlaylistViewController::ToolViewPlaylistViewController(QWidget* parent)
    : PlaylistViewController(parent)
{
    setObjectName(QStringLiteral("ToolViewPlaylistViewController"));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 4);
    m_quickFilterField = new QLineEdit(this);
    m_quickFilterField->setObjectName(QStringLiteral("quickFilter"));
    m_quickFilterField->setPlaceholderText(localized("Filter", "placeholder of the playlist's quick filter"));
    m_quickFilterField->setClearButtonEnabled(true);
    // The base class has a field pointer of the same name, which this class's member hides; both
    // must point at the one widget, so the base's is set by its qualified name.
    PlaylistViewController::m_quickFilterField = m_quickFilterField;
    // An emptied field means no filter at all rather than a filter for empty text, so it is passed
    // as nullopt.
    connect(m_quickFilterField, &QLineEdit::textChanged, this,
        [this](const QString& text) { setQuickFilter(text.isEmpty() ? std::nullopt : std::optional<QString>(text)); });
    bar->addWidget(m_quickFilterField, 1);
    m_filterButton = new QToolButton(this);
    m_filterButton->setObjectName(QStringLiteral("filterButton"));
    m_filterButton->setIcon(loupeIcon(palette().text().color()));
    m_filterButton->setAutoRaise(true);
    bar->addWidget(m_filterButton);
    connect(m_filterButton, &QToolButton::clicked, this, [this] { showFilterSheet(); });
    m_searchReplaceBtn = new QToolButton(this);
    m_searchReplaceBtn->setObjectName(QStringLiteral("searchReplaceBtn"));
    m_searchReplaceBtn->setAutoRaise(true);
    m_searchReplaceBtn->setToolTip(localized("Search and replace in this playlist", "playlist tab button"));
    bar->addWidget(m_searchReplaceBtn);
    connect(m_searchReplaceBtn, &QToolButton::clicked, this, &ToolViewPlaylistViewController::showSearchReplace);
    updateSearchButton();
    // The base constructor has already set up the layout, and the cast relies on it being a box
    // layout. Index 0 puts the filter row above what is there; addCommandBar() appends its row at
    // the end.
    static_cast<QBoxLayout*>(layout())->insertLayout(0, bar);
    addCommandBar(*bar);
}

void ToolViewPlaylistViewController::addCommandBar(QHBoxLayout& top)
{
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 4);
    bar->setSpacing(2);
    QHBoxLayout* into = bar;
    // Captures `into` by reference, so switching it later sends further buttons to the other row:
    // play and the toggles land in `bar`, and everything made after the switch in `top`.
    const auto button = [&](const char* name, const QString& text, const QString& tip) {
        auto* made = new QToolButton(this);
        made->setObjectName(QString::fromLatin1(name));
        made->setText(text);
        made->setToolTip(tip);
        made->setAutoRaise(true);
        into->addWidget(made);
        return made;
    };
    QToolButton* play = button("playButton", QStringLiteral("▶"),
        localized("Play the selected items, or the items shown in presentation", "playlist tab button"));
    connect(play, &QToolButton::clicked, this, [this] { playItems(); });
    using G = PreferenceIdentifier::General;
    // The tips are only marked for translation here and are looked up in the loop, whereas the
    // worded button texts are translated at once.
    const std::tuple<const char*, QString, const char*, const char*> displays[] = {
        { "indexButton", QStringLiteral("#"), G::playlistDisplayIndex, QT_TRANSLATE_NOOP("tab", "Show the numbers") },
        { "timeButton", localized("Time", "playlist tab button"), G::playlistDisplayTimes,
            QT_TRANSLATE_NOOP("tab", "Show the times") },
        { "commentButton", localized("Comment", "playlist tab button"), G::playlistDisplayComment,
            QT_TRANSLATE_NOOP("tab", "Show the comments") },
        { "eventsButton", localized("Events", "playlist tab button"), G::playlistDisplayEvents,
            QT_TRANSLATE_NOOP("tab", "Show the events") },
    };
    for (const auto& [name, text, key, tip] : displays) {
        QToolButton* toggle = button(name, text, localized(tip, "playlist tab button"));
        toggle->setCheckable(true);
        const QString setting = QString::fromLatin1(key);
        toggle->setChecked(displayed(setting));
        // clicked fires for the user's clicks but not for setChecked(), so refreshing the toggles
        // in showEvent() does not write a setting back. The button has already flipped by now, so
        // toggleColumn() receives the state before the click: switching a column on passes false.
        connect(toggle, &QToolButton::clicked, this,
            [this, setting](bool checked) { toggleColumn(setting, !checked); });
        m_displayButtons.push_back({ toggle, setting });
    }
    bar->addStretch();
    // The additions and the sort sit beside the filter, which gives them room in a narrow pane.
    into = &top;
    QToolButton* group = button("addGroupButton", localized("Group", "playlist tab button"),
        localized("Put the selected items into a new group", "playlist tab button"));
    connect(group, &QToolButton::clicked, this, [this] { addGroup(); });
    QToolButton* image = button("addImageButton", localized("Picture", "playlist tab button"),
        localized("Add a picture from a file", "playlist tab button"));
    connect(image, &QToolButton::clicked, this, [this] { addImageItem(); });
    QToolButton* slide = button("addTitleSlideButton", localized("Title", "playlist tab button"),
        localized("Add a title slide", "playlist tab button"));
    slide->setMenu(titleSlideMenu());
    slide->setPopupMode(QToolButton::InstantPopup);
    QToolButton* sort = button("sortButton", localized("Sort", "playlist tab button"),
        localized("Sort the selected groups, or the whole playlist", "playlist tab button"));
    sort->setMenu(sortMenu());
    sort->setPopupMode(QToolButton::InstantPopup);
    QToolButton* clear = button("clearButton", localized("Clear", "playlist tab button"),
        localized("Remove the events or the comments of the selected items, or of all top-level items",
            "playlist tab button"));
    // setMenu() does not take ownership, so the button is made the menu's parent to have it
    // deleted along with it.
    auto* clearMenu = new QMenu(clear);
    clearMenu->setObjectName(QStringLiteral("clearMenu"));
    clearMenu->addAction(localized("Remove Events", "playlist tab menu"), this, [this] { removeEvents(); })
        ->setObjectName(QStringLiteral("playlistRemoveEvents"));
    clearMenu->addAction(localized("Remove Comments", "playlist tab menu"), this, [this] { removeComments(); })
        ->setObjectName(QStringLiteral("playlistRemoveComments"));
    clear->setMenu(clearMenu);
    clear->setPopupMode(QToolButton::InstantPopup);
    static_cast<QBoxLayout*>(layout())->addLayout(bar);
}

void ToolViewPlaylistViewController::showEvent(QShowEvent* event)
{
    // Settings changed in another tab or the preferences show here.
    for (const auto& [toggle, setting] : m_displayButtons)
        toggle->setChecked(displayed(setting));
    PlaylistViewController::showEvent(event);
}

ToolViewPlaylistViewController::~ToolViewPlaylistViewController()
{
    // The playlist can outlive this pane, so the observer is taken off here; if the playlist is
    // already gone, lock() gives null and there is nothing to undo.
    if (const auto observed = m_searchObserved.lock(); observed && m_searchObserver)
        observed->removeChangeObserver(m_searchObserver);
}

void ToolViewPlaylistViewController::setPlaylist(const std::shared_ptr<Playlist>& playlist)
{
    // Leaves the previous playlist first; otherwise its search changes would still reach this
    // button after the switch.
    if (const auto observed = m_searchObserved.lock(); observed && m_searchObserver)
        observed->removeChangeObserver(m_searchObserver);
    // 0 stands for no observer, so after a switch to no playlist the destructor skips the removal.
    m_searchObserver = 0;
    PlaylistViewController::setPlaylist(playlist);
    m_searchObserved = playlist;
    if (playlist) {
        // The playlist holds this callback, so it captures a guarded pointer instead of a bare
        // `this`; changes other than the search state are ignored.
        m_searchObserver = playlist->addChangeObserver([self = QPointer<ToolViewPlaylistViewController>(this)](
                                                           PlaylistChange change) {
            if (self && change == PlaylistChange::searchState)
                self->updateSearchButton();
        });
    }
    updateSearchButton();
}

void ToolViewPlaylistViewController::showSearchReplace()
{
    const auto list = playlist();
    if (!list || !list->searchReplace())
        return;
    if (m_searchReplaceHover)
        m_searchReplaceHover->close();
    m_searchReplaceHover = PlaylistSearchReplaceController::openPopup(list, m_searchReplaceBtn, this, m_outline);
}

void ToolViewPlaylistViewController::updateSearchButton()
{
    const bool searching = PlaylistSearchReplaceController::searching(playlist().get());
    m_searchReplaceBtn->setProperty("searching", searching);
    m_searchReplaceBtn->setIcon(
        TimelineSearchReplaceController::searchIcon(searching, palette().color(QPalette::ButtonText)));
}

void ToolViewPlaylistViewController::filterActivated()
{
    m_filterButton->setIcon(loupeIcon(QColor(255, 149, 0)));
    m_filterButton->setToolTip(localized("There is a filter active for this playlist, click the button and choose clear "
                                         "filter to reset.",
        "tooltip for active filtering in playlist"));
}

void ToolViewPlaylistViewController::filterDeactivated()
{
    m_filterButton->setIcon(loupeIcon(palette().text().color()));
    m_filterButton->setToolTip(QString());
}

bool ToolViewPlaylistViewController::acceptDrop(const QMimeData& data, QObject* source,
    const std::shared_ptr<PlaylistHighlight>& parent, int index, bool copyOnly)
{
    if (!PlaylistViewController::acceptDrop(data, source, parent, index, copyOnly))
        return false;
    // A null parent means the top level, which takes drops; among the items only a Header can
    // receive them.
    if (parent && parent->type != PlaylistHighlightItemType::Header)
        return false;
    // Pictures and picture files become image items.
    if (dropImages(data, parent, index))
        return true;
    // A drag that began in this outline must carry the reorder format and never falls through to
    // the timeline import. `copyOnly` decides the route: moveItems() when it is set,
    // acceptItemDrop() otherwise.
    if (source == m_outline) {
        if (!data.hasFormat(QString::fromLatin1(DragType::playlistReorder)))
            return false;
        const bool moved = copyOnly ? moveItems(std::nullopt, parent, index) : acceptItemDrop(parent, index);
        if (moved)
            update();
        return moved;
    }
    if (data.hasFormat(QString::fromLatin1(DragType::timelineHighlight))) {
        const bool taken = importTimelineHighlights(data.data(QString::fromLatin1(DragType::timelineHighlight)), parent, index);
        if (taken)
            update();
        return taken;
    }
    return false;
}

bool ToolViewPlaylistViewController::importTimelineHighlights(
    const QByteArray& data, const std::shared_ptr<PlaylistHighlight>& parent, int index)
{
    const auto list = playlist();
    ProjectDocument* project = documentOfView();
    if (!list || !project)
        return false;
    // Decoding comes before any change, so unreadable data is refused with the playlist untouched.
    const std::optional<QVariantList> dictionaries = TimelineHighlightDrag::dictionaries(data);
    if (!dictionaries)
        return false;
    // Saving is held off while items go in one by one, then asked for once at the end. Nothing may
    // return between here and the line that sets the flag back, or it would stay off.
    list->shouldSave = false;
    int position = index;
    for (const QVariant& dictionary : *dictionaries) {
        // One dictionary can yield several items or none, so they are imported singly and the
        // position moves on by the number received.
        const ItemList items = importDroppedItems({ dictionary }, project);
        int k = 0;
        for (const auto& item : items) {
            item->setDocument(project);
            item->setPlaylist(list);
            // With index 3 and a first dictionary of two items, those go to 3 and 4, `position`
            // becomes 5 and the next dictionary starts there. A negative index passes -1 every
            // time, which appends in the same order.
            const int at = index < 0 ? -1 : position + k++;
            if (parent)
                parent->insertChild(item, at);
            else
                list->addHighlights(item, at, at < 0);
        }
        if (index >= 0)
            position += int(items.size());
    }
    list->shouldSave = true;
    list->scheduleSave(true);
    return true;
}
