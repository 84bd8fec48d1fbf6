/*
 * Lists the presets in an outline and drives the panes beside it in the same splitter. Loading
 * fetches and sorts the presets, hands them to the model and later selects the first layout; a
 * selection change then puts a layout on the canvas and reloads the inspector. Edits come back
 * from the model through rename(), and the delete keys lead through a question to removePreset().
 * The model holds its own list of the same shared presets, so a changed list needs reloadData().
 */
#include "playlist/ui/TitleSlidesMenuViewController.h"

#include "platform/Localized.h"
#include "playlist/ui/TitleSlidesInspectorViewController.h"
#include "playlist/ui/TitleSlidesMainView.h"
#include "playlist/ui/TitleSlidesMainViewController.h"
#include "playlist/ui/TitleSlidesMenuModel.h"
#include "services/Functions.h"
#include "services/StringExtensions.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

TitleSlidesMenuViewController::TitleSlidesMenuViewController(QWidget* parent)
    : QorlViewController(parent)
    , m_outlineView(new QTreeView(this))
    , m_model(new TitleSlidesMenuModel(this))
{
    setObjectName(QStringLiteral("TitleSlidesMenuViewController"));
    m_outlineView->setObjectName(QStringLiteral("TitleSlidesCollectionViewitem"));
    m_outlineView->header()->hide();
    m_outlineView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outlineView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_outlineView->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_outlineView);
    setPreferredContentSize(QSize(220, 500));
}

TitleSlidesMenuViewController::~TitleSlidesMenuViewController() = default;

void TitleSlidesMenuViewController::sortTitleSlides(PlaylistTitleSlidePreset::List& presets)
{
    // Two nameless presets compare as equal, and the stable sort then keeps their fetched order:
    // nameless X, "B", nameless Y becomes "B", X, Y.
    std::stable_sort(presets.begin(), presets.end(), [](const auto& a, const auto& b) {
        // Presets without a name go after the others, never before: a consistent order for the sort.
        if (a->name.isNull() || b->name.isNull())
            return !a->name.isNull() && b->name.isNull();
        return localizedStandardCompare(a->name, b->name) < 0;
    });
}

void TitleSlidesMenuViewController::viewDidLoad()
{
    titleSlides = PlaylistTitleSlidePreset::fetchAll();
    sortTitleSlides(titleSlides);
    m_model->setRenameHandler([this](const auto& preset, const QString& text) { rename(preset, text); });
    m_model->setPresets(titleSlides);
    m_outlineView->setModel(m_model);
    // The outline gets its selection model from setModel(), so this connection has to come after
    // it; setting another model later would leave it on the old one.
    connect(m_outlineView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { showSelection(); });
    // Waits for the event loop, because the canvas is found only once this pane sits in the
    // splitter. With `this` as context, the call is dropped if the pane is destroyed first.
    QTimer::singleShot(0, this, [this] { selectFirstLayout(); });
}

void TitleSlidesMenuViewController::reloadData()
{
    // A model reset clears the selection without a selectionChanged signal, so the canvas is not
    // refreshed from here.
    m_model->setPresets(titleSlides);
}

TitleSlidesMainView* TitleSlidesMenuViewController::mainView() const
{
    // Positions in the splitter matter: the canvas must be at 1 and the inspector, if present, at
    // 2.
    auto* split = qobject_cast<QSplitter*>(parentWidget());
    if (!split || split->count() < 2)
        return nullptr;
    auto* canvas = qobject_cast<TitleSlidesMainViewController*>(split->widget(1));
    return canvas ? canvas->mainView() : nullptr;
}

void TitleSlidesMenuViewController::selectFirstLayout()
{
    const QModelIndex first = m_model->index(0, 0);
    if (!first.isValid())
        return;
    m_outlineView->expandRecursively(first);
    const QModelIndex layout = m_model->index(0, 0, first);
    // Selecting here fires selectionChanged, which brings the layout onto the canvas through
    // showSelection().
    if (layout.isValid())
        m_outlineView->selectionModel()->setCurrentIndex(layout, QItemSelectionModel::ClearAndSelect);
}

void TitleSlidesMenuViewController::showSelection()
{
    TitleSlidesMainView* canvas = mainView();
    if (!canvas)
        return;
    const QModelIndexList selected = m_outlineView->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        canvas->layout = nullptr;
        canvas->update();
        return;
    }
    if (const auto layout = m_model->layoutAt(selected.front())) {
        canvas->layout = layout;
    } else if (const auto preset = m_model->presetAt(selected.front())) {
        canvas->layout = preset->layouts.empty() ? nullptr : preset->layouts.front();
    }
    canvas->showLayout();
    auto* split = qobject_cast<QSplitter*>(parentWidget());
    if (auto* inspector
        = split && split->count() > 2 ? qobject_cast<TitleSlidesInspectorViewController*>(split->widget(2)) : nullptr)
        inspector->load();
}

void TitleSlidesMenuViewController::rename(const std::shared_ptr<PlaylistTitleSlidePreset>& preset, const QString& text)
{
    if (!preset)
        return;
    if (!text.isEmpty())
        preset->name = text;
    preset->store();
}

void TitleSlidesMenuViewController::removePreset(const std::shared_ptr<PlaylistTitleSlidePreset>& preset)
{
    if (!preset)
        return;
    // Has to run before the fetch, or the preset would come back in the new list.
    preset->remove();
    titleSlides = PlaylistTitleSlidePreset::fetchAll();
    sortTitleSlides(titleSlides);
    reloadData();
    // The canvas would otherwise keep showing the removed preset.
    selectFirstLayout();
}

bool TitleSlidesMenuViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_outlineView && event->type() == QEvent::KeyPress)
        keyDown(static_cast<QKeyEvent&>(*event));
    // The key goes on to the outline's own handling in every case.
    return QorlViewController::eventFilter(watched, event);
}

void TitleSlidesMenuViewController::keyDown(QKeyEvent& event)
{
    // Only the keys that remove elsewhere ask: typing in the outline must not offer to delete a preset.
    if (event.key() != Qt::Key_Backspace && event.key() != Qt::Key_Delete)
        return;
    const QModelIndex current = m_outlineView->currentIndex();
    // An outline can have a current row that is not selected, so both are checked; a layout row
    // yields no preset and the key asks nothing.
    const auto preset = m_outlineView->selectionModel()->isSelected(current) ? m_model->presetAt(current) : nullptr;
    if (!preset)
        return;
    // The answer comes later: the pane may be gone by then, hence the guarded pointer, while the
    // captured shared pointer keeps the preset alive.
    QPointer<TitleSlidesMenuViewController> self(this);
    Functions::confirmAsync(localized("Are you sure you want to remove the layout? This can not be undone!",
                                "Warning on remove of layout in title slides editor"),
        window(), [self, preset](bool yes) {
            if (self && yes)
                self->removePreset(preset);
        });
}
