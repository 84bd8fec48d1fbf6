/*
 * Carries out edits on selected playlist items: playback, name, comment, duration, angle, colour
 * and title slides. The setters go through setEachItem, which records the old values as one undo
 * step and changes the items under a BulkEdit; the rows are then reloaded. The ask methods collect
 * text and pass it to the matching setter once the answer arrives. Work to be repeated on undo
 * belongs inside the setter lambda, since undo and redo run that lambda and not the public method.
 */
#include "playlist/ui/PlaylistOutlineView.h"

#include "drawing/QorlColorPanel.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/ui/PlaylistOutlineModel.h"
#include "playlist/ui/TitleSlideViewController.h"
#include "project/SubVideoOwner.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "video/AngleLayout.h"

#include <QColorDialog>
#include <QLocale>

#include <cmath>

namespace {

using EditItems = PlaylistOutlineView::ItemList;

// Takes the manager of the first item's playlist, so one call should hold items of one playlist.
// Without items or a playlist it gives null, and setEachItem then makes the change without an undo
// step.
UndoManager* undoManagerOf(const EditItems& items)
{
    const auto list = items.empty() ? nullptr : items.front()->playlist();
    return list ? list->undoManager() : nullptr;
}

// Saving is off while many items change and the playlist saves once afterwards, also when a change throws.
class BulkEdit {
public:
    // m_saved is read through m_playlist, so the member order below matters: m_playlist has to be
    // initialised first. A null playlist makes the whole object do nothing.
    explicit BulkEdit(std::shared_ptr<Playlist> playlist)
        : m_playlist(std::move(playlist))
        , m_saved(m_playlist && m_playlist->shouldSave)
    {
        if (m_playlist)
            m_playlist->shouldSave = false;
    }
    ~BulkEdit()
    {
        if (!m_playlist)
            return;
        // Puts back the value found, not simply true. A nested edit finds false, so it leaves
        // saving off and schedules nothing, and the outermost one does the single save.
        m_playlist->shouldSave = m_saved;
        if (m_saved)
            m_playlist->scheduleSave(false);
    }
    BulkEdit(const BulkEdit&) = delete;
    BulkEdit& operator=(const BulkEdit&) = delete;

private:
    std::shared_ptr<Playlist> m_playlist;
    bool m_saved;
};

// Sets one value per item as one undo step that sets the old ones back (whose own registration is the redo).
// The outline redraws and saves after undo and redo through the undo manager's notifications.
template <typename T>
void setEachItem(const EditItems& items, const std::vector<T>& values, const QString& action,
    const std::function<T(const PlaylistHighlight&)>& get, const std::function<void(PlaylistHighlight&, const T&)>& set)
{
    if (items.empty())
        return;
    // The old values are all read before the first change, so an item listed twice still gets its
    // true old value back. Undoing speeds 1 and 2 set to 3 calls this function with 1 and 2; that
    // call reads 3 and 3 and registers them for redo.
    std::vector<T> old;
    old.reserve(items.size());
    for (const auto& item : items)
        old.push_back(get(*item));
    // The lambda holds its own copies of the items, the old values and both functions, since it
    // runs after this call has returned. The shared pointers keep the items alive for it.
    if (UndoManager* manager = undoManagerOf(items)) {
        manager->registerUndo(items.front().get(),
            [items, old, action, get, set] { setEachItem<T>(items, old, action, get, set); });
        manager->setActionName(action);
    }
    const BulkEdit bulk(items.front()->playlist());
    // values runs parallel to items: entry i belongs to item i, so callers pass lists of equal
    // length.
    for (size_t i = 0; i < items.size(); ++i)
        set(*items[i], values[i]);
}

template <typename T>
void setAllItems(const EditItems& items, const T& value, const QString& action,
    const std::function<T(const PlaylistHighlight&)>& get, const std::function<void(PlaylistHighlight&, const T&)>& set)
{
    setEachItem<T>(items, std::vector<T>(items.size(), value), action, get, set);
}

QWidget* sheetWindowOf(const QWidget* view)
{
    return view->window();
}

} // namespace

void PlaylistOutlineView::setPlaybackMode(const ItemList& items, PlaylistHighlightPlaybackMode mode)
{
    setAllItems<PlaylistHighlightPlaybackMode>(items, mode, QStringLiteral("Change playback mode"),
        [](const PlaylistHighlight& item) { return item.presentationPlaybackMode; },
        [](PlaylistHighlight& item, const PlaylistHighlightPlaybackMode& value) { item.presentationPlaybackMode = value; });
    reloadRows(items);
}

void PlaylistOutlineView::setPauseAfterHighlight(const ItemList& items, bool pause)
{
    setAllItems<bool>(items, pause, QStringLiteral("Change pause after highlight"),
        [](const PlaylistHighlight& item) { return item.presentationPauseAfterHighlight; },
        [](PlaylistHighlight& item, const bool& value) { item.presentationPauseAfterHighlight = value; });
    reloadRows(items);
}

void PlaylistOutlineView::setSpeed(const ItemList& items, float speed)
{
    setAllItems<float>(items, speed, QStringLiteral("Change speed"),
        [](const PlaylistHighlight& item) { return item.presentationSpeed; },
        [](PlaylistHighlight& item, const float& value) { item.presentationSpeed = value; });
    reloadRows(items);
}

void PlaylistOutlineView::toggleImportant(const ItemList& items)
{
    if (items.empty())
        return;
    // The first item decides for all, so a mixed selection becomes uniform: with the first on and
    // the second off both turn off, and a second call turns both on. The undo step still gives
    // each item its own old value.
    setAllItems<bool>(items, !items.front()->important, QStringLiteral("Change marked as important"),
        [](const PlaylistHighlight& item) { return item.important; },
        [](PlaylistHighlight& item, const bool& value) { item.important = value; });
    reloadRows(items);
}

void PlaylistOutlineView::toggleShowInPresentation(const ItemList& items)
{
    if (items.empty())
        return;
    setAllItems<bool>(items, !items.front()->presentationEnabled, QStringLiteral("Change shown in presentation"),
        [](const PlaylistHighlight& item) { return item.presentationEnabled; },
        [](PlaylistHighlight& item, const bool& value) { item.presentationEnabled = value; });
    reloadRows(items);
}

void PlaylistOutlineView::setAngle(const ItemList& items, const std::shared_ptr<AngleLayout>& layout)
{
    // A null layout is refused as a choice, yet undo can still put null back on an item that had
    // none, as it goes through setEachItem and skips this check.
    if (!layout)
        return;
    setAllItems<std::shared_ptr<AngleLayout>>(items, layout, QStringLiteral("Change angle"),
        [](const PlaylistHighlight& item) { return item.angleLayout(); },
        [](PlaylistHighlight& item, const std::shared_ptr<AngleLayout>& value) { item.setAngleLayout(value); });
    reloadRows(items);
}

void PlaylistOutlineView::changeTitleSlideStyle(
    const ItemList& items, const std::shared_ptr<PlaylistTitleSlidePreset>& preset)
{
    if (!preset || !preset->configuration)
        return;
    // Items without a title slide layout are skipped, so the changed ones go into a list of their
    // own. Both lists grow together, which keeps layout i with slide i.
    ItemList slides;
    std::vector<std::shared_ptr<PlaylistTitleSlideLayout>> restyled;
    for (const auto& item : items) {
        if (!item->titleSlideLayout)
            continue;
        slides.push_back(item);
        // A style of the slide's own: later edits of the preset stay out of it.
        restyled.push_back(std::make_shared<PlaylistTitleSlideLayout>(item->titleSlideLayout->name(),
            item->titleSlideLayout->items(), std::make_shared<PlaylistTitleSlideConfiguration>(*preset->configuration)));
    }
    if (slides.empty())
        return;
    setEachItem<std::shared_ptr<PlaylistTitleSlideLayout>>(slides, restyled, QStringLiteral("Change layout"),
        [](const PlaylistHighlight& item) { return item.titleSlideLayout; },
        [](PlaylistHighlight& item, const std::shared_ptr<PlaylistTitleSlideLayout>& value) {
            item.titleSlideLayout = value;
            item.storeTitleSlideFiles();
        });
    reloadRows(slides);
}

void PlaylistOutlineView::askName(const ItemList& items)
{
    if (items.empty())
        return;
    // The list is copied into the callback, so the answer applies to the items asked about even if
    // the selection has changed by then. The QPointer turns null when the view is destroyed, and
    // the answer is then dropped.
    QPointer<PlaylistOutlineView> self(this);
    Functions::askTextOkCancel(localized("Fill in the new name for the highlight(s)", "rename highlight in playlist"),
        items.front()->name(), false, sheetWindowOf(this), [self, items](std::optional<QString> text) {
            if (self && text)
                self->renameItems(items, *text);
        });
}

void PlaylistOutlineView::renameItems(const ItemList& items, const QString& name)
{
    setAllItems<QString>(items, name, QStringLiteral("Change highlight name"),
        [](const PlaylistHighlight& item) { return item.name(); },
        [](PlaylistHighlight& item, const QString& value) {
            item.setName(value);
            item.notifyRemoteEdit();
        });
    reloadRows(items);
}

void PlaylistOutlineView::askComment(const ItemList& items)
{
    if (items.empty())
        return;
    QPointer<PlaylistOutlineView> self(this);
    Functions::askTextOkCancel(localized("Fill in the new comment for the highlight(s)", "playlist comment name"),
        items.front()->comment().value_or(QString()), true, sheetWindowOf(this),
        [self, items](std::optional<QString> text) {
            if (self && text)
                self->commentItems(items, *text);
        });
}

void PlaylistOutlineView::commentItems(const ItemList& items, const QString& comment)
{
    // Text of blanks alone removes the comment. Other text is kept as typed, outer blanks
    // included, since trimming serves the test alone.
    const std::optional<QString> value = comment.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(comment);
    setAllItems<std::optional<QString>>(items, value, QStringLiteral("Change highlight comment"),
        [](const PlaylistHighlight& item) { return item.comment(); },
        [](PlaylistHighlight& item, const std::optional<QString>& text) { item.setCommentValue(text); });
    reloadRows(items);
}

void PlaylistOutlineView::askDuration(const ItemList& items)
{
    const double proposed = items.empty() ? 5.0 : float(items.front()->end() - items.front()->start());
    QPointer<PlaylistOutlineView> self(this);
    Functions::askTextOkCancel(QStringLiteral("Choose the duration for the image(s)"), QLocale().toString(proposed),
        false, sheetWindowOf(this), [self, items](std::optional<QString> text) {
            if (!self || !text)
                return;
            bool ok = false;
            double seconds = QLocale().toDouble(text->trimmed(), &ok);
            // Text the locale rejects gets a second try in plain notation with a point, so 2.5 can
            // work where the locale writes 2,5. Text that fails both is dropped without a change.
            if (!ok)
                seconds = text->trimmed().toDouble(&ok);
            if (ok)
                self->setDuration(items, seconds);
        });
}

void PlaylistOutlineView::setDuration(const ItemList& items, double seconds)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative numbers;
    // isfinite then takes out infinity. Refused input leaves the preference alone too.
    if (!(seconds > 0) || !std::isfinite(seconds) || items.empty())
        return;
    // Outside the undo step: undo gives the items their old ends back, but the preference keeps
    // the new number.
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::Overlay::playlistHighlightImageDuration), seconds);
    setAllItems<double>(items, seconds, QStringLiteral("Change duration"),
        [](const PlaylistHighlight& item) { return item.end(); },
        [](PlaylistHighlight& item, const double& value) { item.setEndValue(value); });
    reloadRows(items);
}

TitleSlideViewController* PlaylistOutlineView::titleSlideEditorWindow() const
{
    return m_titleSlideEditor;
}

QWidget* PlaylistOutlineView::colourPanel() const
{
    return m_colourPanel;
}

// A picked colour travels from the dialog through the shared QorlColorPanel to its callback and on
// to applyColour. The method runs again when the selection changes under an open panel, so it has
// to bear repeated calls.
void PlaylistOutlineView::openColourPanel(const QColor& color)
{
    QorlColorPanel& panel = QorlColorPanel::shared();
    panel.setTarget(nullptr);
    panel.setCallback({});
    panel.setShowsAlpha(false);
    panel.showColor(color);
    if (!m_colourPanel) {
        // Made once and owned by the window. The connection is made here too, so that repeated
        // calls do not connect it again and report a pick twice.
        m_colourPanel = new QColorDialog(window());
        m_colourPanel->setObjectName(QStringLiteral("colourPanel"));
        m_colourPanel->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
        m_colourPanel->setWindowTitle(localized("Colours", "title of the colour panel"));
        connect(m_colourPanel, &QColorDialog::currentColorChanged, this, [](const QColor& picked) {
            QorlColorPanel::shared().setColor(picked);
        });
    }
    {
        // Showing the new selection's colour feeds nobody.
        const QSignalBlocker quiet(m_colourPanel);
        m_colourPanel->setCurrentColor(color);
    }
    panel.setTarget(this);
    QPointer<PlaylistOutlineView> self(this);
    panel.setCallback([self](const QColor& picked) {
        if (!self)
            return;
        // The selection is read at the time of the pick, so the colour goes to the items selected
        // then and not to those selected when the panel opened.
        if (const auto items = self->selectedItems())
            self->applyColour(*items, picked);
    });
    m_colourPanel->show();
    m_colourPanel->raise();
}

void PlaylistOutlineView::applyColour(const ItemList& items, const QColor& color)
{
    setAllItems<QColor>(items, color, QStringLiteral("Change highlight colour"),
        [](const PlaylistHighlight& item) { return item.color(); },
        [](PlaylistHighlight& item, const QColor& value) {
            item.storeColor(value);
            item.notifyRemoteEdit();
        });
    reloadRows(items);
}

void PlaylistOutlineView::colourChildren(const std::shared_ptr<PlaylistHighlight>& group)
{
    if (!group || group->type != PlaylistHighlightItemType::Header)
        return;
    const ItemList children = group->children();
    applyColour(children, group->color());
}

void PlaylistOutlineView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    // An open colour panel follows the selection.
    if (!m_colourPanel || !m_colourPanel->isVisible())
        return;
    // The first selected item supplies the colour. With nothing selected the panel keeps the
    // colour it shows.
    if (const auto items = selectedItems(); items && !items->empty())
        openColourPanel(items->front()->color());
}

void PlaylistOutlineView::resizeItem(const std::shared_ptr<PlaylistHighlight>& item)
{
    const auto list = playlist();
    // The condition groups as (item && list) before the question mark: a null item or a view
    // without a playlist gives a null owner, and nothing opens.
    if (SubVideoOwner* owner = item && list ? SubVideoOwner::of(*list) : nullptr)
        owner->openSubVideo({ item }, true);
}

void PlaylistOutlineView::editTitleSlide(const std::shared_ptr<PlaylistHighlight>& item)
{
    if (!item || !item->titleSlideLayout || !item->titleSlideData)
        return;
    QPointer<PlaylistOutlineView> self(this);
    auto callback = [self, item](std::optional<PlaylistTitleSlideData> data, std::optional<double> duration) {
        if (!self || !data || !duration)
            return;
        using Content = std::pair<std::optional<PlaylistTitleSlideData>, double>;
        // Data and duration form one value, so a single undo step brings back both.
        setAllItems<Content>({ item }, Content(*data, *duration), QStringLiteral("Edit title slide"),
            [](const PlaylistHighlight& slide) { return Content(slide.titleSlideData, slide.end()); },
            [](PlaylistHighlight& slide, const Content& value) {
                slide.titleSlideData = value.first;
                slide.setEndValue(value.second);
                slide.storeTitleSlideImage();
            });
        self->reloadRows({ item });
    };
    // The last window is handed in and the returned one remembered, so the next call passes it
    // along again.
    m_titleSlideEditor = presentTitleSlideEditor(m_titleSlideEditor, this, item->titleSlideLayout,
        std::make_pair(*item->titleSlideData, item->end()), std::move(callback));
}
