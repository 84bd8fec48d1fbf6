/*
 * Mirrors the document's project list in a tree, with a row per project and its timelines as
 * children. The document holds the truth: actions change it or its projects and then refresh the
 * tree. reloadData() rebuilds all rows, while reloadItem() collects single projects in
 * m_pendingItems for fillPendingItems(). A project row carries its project's address as a key,
 * which projectOf() turns back into a project. The tree's signals are blocked during refreshes, so
 * actions tell the inspector themselves what to show; computing reports is left to the main panel.
 */
#include "reports/ui/MultiProjectReportsMenuViewController.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/MultiProjectReportDocument.h"
#include "reports/MultiProject.h"
#include "reports/ui/CoalescedRun.h"
#include "reports/ui/MultiProjectReportsInspectorViewController.h"
#include "reports/ui/MultiProjectReportsMainViewController.h"
#include "reports/ui/MultiProjectReportsMenuView.h"
#include "services/Functions.h"
#include "services/ImageExtensions.h"
#include "services/PanelFolderKeys.h"
#include "widgets/PanelFolder.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPixmap>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Made once per symbol and tint: every load's progress fills its row again.
QIcon multiProjectListIcon(const char* name, const std::optional<QColor>& tint = std::nullopt)
{
    static QHash<QString, QIcon> made;
    // Orange "eye.slash" gets the key "eye.slash/#ffff9500", and an untinted symbol ends in the
    // slash, so the two never share an icon.
    const QString key = QString::fromLatin1(name) + QLatin1Char('/') + (tint ? tint->name(QColor::HexArgb) : QString());
    const auto found = made.constFind(key);
    if (found != made.constEnd())
        return *found;
    QImage image = bundledSymbolImage(QString::fromLatin1(name), 32);
    QIcon icon;
    if (!image.isNull()) {
        if (tint)
            image = tinted(image, *tint);
        icon = QIcon(QPixmap::fromImage(image));
    }
    // An icon without an image is kept as well, so a missing symbol is looked up only once.
    made.insert(key, icon);
    return icon;
}

// Set only when it changed: a row's text or icon set again repaints it, and children taken and made again lay
// out the whole list.
void multiProjectListSetText(QTreeWidgetItem& item, const QString& text)
{
    if (item.text(0) != text)
        item.setText(0, text);
}

void multiProjectListSetIcon(QTreeWidgetItem& item, const QIcon& icon)
{
    // Copies of one QIcon share their cacheKey. The comparison works because
    // multiProjectListIcon() hands out the same icon each time; icons made anew would always
    // differ.
    if (item.icon(0).cacheKey() != icon.cacheKey())
        item.setIcon(0, icon);
}

const QColor multiProjectOrange(255, 149, 0);

} // namespace

MultiProjectReportsMenuViewController::MultiProjectReportsMenuViewController(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("MultiProjectReportsMenuViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_dropView = new MultiProjectReportsMenuView(this);
    auto* dropLayout = new QVBoxLayout(m_dropView);
    dropLayout->setContentsMargins(0, 0, 0, 0);
    m_outlineView = new QTreeWidget(m_dropView);
    m_outlineView->setObjectName(QStringLiteral("projectOutlineView"));
    m_outlineView->setHeaderHidden(true);
    m_outlineView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_outlineView->setIconSize(QSize(16, 16));
    // One line and one icon a row: the list is laid out without asking every row its height.
    m_outlineView->setUniformRowHeights(true);
    // Drops go to the view around it.
    m_outlineView->setAcceptDrops(false);
    // In a scroll area the viewport is a widget of its own that receives the drags, so it has to
    // refuse them too.
    m_outlineView->viewport()->setAcceptDrops(false);
    // Key presses go to the tree, so Delete is caught there by eventFilter().
    m_outlineView->installEventFilter(this);
    dropLayout->addWidget(m_outlineView);
    layout->addWidget(m_dropView, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 2, 4, 2);
    const auto button = [this, buttons](const char* name, const QString& text, const QString& tip, auto action) {
        auto* made = new QToolButton(this);
        made->setObjectName(QString::fromLatin1(name));
        made->setText(text);
        made->setToolTip(tip);
        connect(made, &QToolButton::clicked, this, action);
        buttons->addWidget(made);
        return made;
    };
    m_addButton = button("addProjectButton", QStringLiteral("+"),
        localized("Add project files", "multi project report list"), [this] { addButton(); });
    m_removeButton = button("removeProjectButton", QStringLiteral("−"),
        localized("Remove the selected project", "multi project report list"), [this] { removeProject(); });
    m_hideButton = button("hideProjectButton", localized("Hide/Show", "multi project report list"),
        localized("Leave the selected project out of the reports, or count it again", "multi project report list"),
        [this] { useHideProject(); });
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_dropView->projectsDropped = [this](const QStringList& paths) { addProjectFiles(paths); };
    connect(m_outlineView, &QTreeWidget::itemSelectionChanged, this, [this] { selectionDidChange(); });
    connect(m_outlineView, &QTreeWidget::itemDoubleClicked, this,
        [this](QTreeWidgetItem* item, int) { doubleClick(item); });
    // Must exist before reloadData(), which cancels it.
    m_fill = std::make_unique<CoalescedRun>(this, [this] { fillPendingItems(); });
    reloadData();
}

MultiProjectReportsMenuViewController::~MultiProjectReportsMenuViewController() = default;

// A null document is allowed and leaves just the placeholder row.
void MultiProjectReportsMenuViewController::setDocument(MultiProjectReportDocument* document)
{
    m_document = document;
    reloadData();
}

// The stored address is only compared, never followed, so a row whose project has left the
// document gives null instead of a dangling pointer.
std::shared_ptr<MultiProject> MultiProjectReportsMenuViewController::projectOf(const QTreeWidgetItem* item) const
{
    if (!item || !m_document)
        return nullptr;
    // A timeline row stands for the project above it.
    if (item->parent())
        item = item->parent();
    const quintptr key = item->data(0, projectRole).value<quintptr>();
    // The placeholder row carries no key, which reads as zero.
    if (!key)
        return nullptr;
    for (const auto& project : m_document->projects()) {
        if (reinterpret_cast<quintptr>(project.get()) == key)
            return project;
    }
    return nullptr;
}

// With several rows selected, the first one reported by the tree counts. It may be a timeline row,
// which gives its project.
std::shared_ptr<MultiProject> MultiProjectReportsMenuViewController::selectedProject() const
{
    const auto selected = m_outlineView->selectedItems();
    return selected.isEmpty() ? nullptr : projectOf(selected.front());
}

// Used both for new rows and for rows already shown, so it changes only what differs.
void MultiProjectReportsMenuViewController::fillProjectItem(QTreeWidgetItem& item, const MultiProject& project) const
{
    // Only the last extension goes: "/p/Fall.v2.Qorlproject" is listed as "Fall.v2". The path is
    // cleaned first because a trailing slash would leave no file name.
    const QString name = QFileInfo(QDir::cleanPath(project.url())).completeBaseName();
    item.setData(0, projectRole, QVariant::fromValue(reinterpret_cast<quintptr>(&project)));
    if (item.toolTip(0) != project.url())
        item.setToolTip(0, project.url());
    // The order matters: a project still loading shows orange before its existence is asked, and
    // the enabled state appears only for one that has loaded and exists.
    if (!project.doneLoading()) {
        multiProjectListSetText(item, name + QStringLiteral(" ") + localized("Loading...", "Loading"));
        multiProjectListSetIcon(item, multiProjectListIcon("exclamationmark.triangle.fill", multiProjectOrange));
    } else if (!project.projectExists()) {
        multiProjectListSetText(item, name);
        multiProjectListSetIcon(item, multiProjectListIcon("exclamationmark.triangle.fill", QColor(Qt::red)));
    } else {
        multiProjectListSetText(item, name);
        multiProjectListSetIcon(item,
            project.isEnabled() ? multiProjectListIcon("archivebox")
                                : multiProjectListIcon("eye.slash", multiProjectOrange));
    }
    const auto* loaded = project.document();
    // Without a loaded document the list is empty, so any old timeline rows are removed.
    const QStringList timelines = loaded ? loaded->timelineFiles() : QStringList();
    // The children are kept only if their names match in number and order.
    bool sameChildren = item.childCount() == timelines.size();
    for (int index = 0; sameChildren && index < timelines.size(); ++index)
        sameChildren = item.child(index)->data(0, timelineRole).toString() == timelines[index];
    if (!sameChildren) {
        // takeChildren() hands the rows over to the caller, which has to delete them.
        qDeleteAll(item.takeChildren());
        QList<QTreeWidgetItem*> children;
        for (const QString& timeline : timelines) {
            auto* child = new QTreeWidgetItem;
            child->setText(0, timeline);
            child->setData(0, timelineRole, timeline);
            children.append(child);
        }
        item.addChildren(children);
    }
    // Done apart from the children, since the current timeline can change while the names stay.
    // Going from A to B then touches two icons and no rows.
    for (int index = 0; index < item.childCount(); ++index) {
        QTreeWidgetItem& child = *item.child(index);
        const bool current = child.data(0, timelineRole).toString() == project.currentTimeline();
        multiProjectListSetIcon(child,
            current ? multiProjectListIcon("bolt.square", QColor(52, 199, 89)) : multiProjectListIcon("bolt.square"));
    }
}

// Selection and folding are remembered by project key because clear() deletes the rows themselves.
// A selected timeline row is not remembered, so its selection is lost.
void MultiProjectReportsMenuViewController::reloadData()
{
    QSet<quintptr> selected;
    QSet<quintptr> collapsed;
    for (int index = 0; index < m_outlineView->topLevelItemCount(); ++index) {
        const QTreeWidgetItem* item = m_outlineView->topLevelItem(index);
        const quintptr key = item->data(0, projectRole).value<quintptr>();
        if (item->isSelected())
            selected.insert(key);
        // A row without children also reports itself as not expanded, though nobody folded it.
        // Were it counted, its timelines would stay hidden once they are loaded.
        if (!item->isExpanded() && item->childCount() > 0)
            collapsed.insert(key);
    }
    // Single rows waiting to be filled are covered by the rebuild.
    m_pendingItems.clear();
    m_fill->cancel();
    // Clearing and selecting again would otherwise run selectionDidChange() and switch the
    // inspector in the middle of the rebuild.
    const QSignalBlocker quiet(m_outlineView);
    m_outlineView->clear();
    if (!m_document || m_document->projects().empty()) {
        auto* placeholder = new QTreeWidgetItem(m_outlineView);
        placeholder->setText(0, localized("Drag a project here to start...", "helper text for multi project report"));
        placeholder->setIcon(0, multiProjectListIcon("archivebox", multiProjectOrange));
    } else {
        for (const auto& project : m_document->projects()) {
            auto* item = new QTreeWidgetItem(m_outlineView);
            fillProjectItem(*item, *project);
            const quintptr key = reinterpret_cast<quintptr>(project.get());
            // New projects are in neither set, so they start open and unselected.
            item->setExpanded(!collapsed.contains(key));
            item->setSelected(selected.contains(key));
        }
    }
}

void MultiProjectReportsMenuViewController::reloadItem(const MultiProject* project)
{
    if (!project)
        return;
    // A row whose timelines appear lays the whole list out and paints it again: the loads of a report's projects,
    // which end a few milliseconds apart, are shown together once a frame.
    m_pendingItems.insert(reinterpret_cast<quintptr>(project));
    m_fill->request();
}

void MultiProjectReportsMenuViewController::fillPendingItems()
{
    // Taken out before the loop, so a request made during the fill starts a new set instead of
    // being lost.
    const QSet<quintptr> pending = std::exchange(m_pendingItems, {});
    for (int index = 0; index < m_outlineView->topLevelItemCount(); ++index) {
        QTreeWidgetItem* item = m_outlineView->topLevelItem(index);
        if (!pending.contains(item->data(0, projectRole).value<quintptr>()))
            continue;
        const auto project = projectOf(item);
        // The project may have left the document since the request.
        if (!project)
            continue;
        // Read before the fill, which may replace the children. A row that had none counts as
        // expanded, so timelines arriving for the first time are shown at once: a loading project
        // opens when done, while one folded by hand stays folded.
        const bool expanded = item->isExpanded() || item->childCount() == 0;
        // Replacing a selected timeline row would otherwise report a changed selection.
        const QSignalBlocker quiet(m_outlineView);
        fillProjectItem(*item, *project);
        item->setExpanded(expanded);
    }
}

void MultiProjectReportsMenuViewController::addButton()
{
    auto* dialog = new QFileDialog(window(), localized("Choose one or more project files.",
                                                 "load project files for multi project reports"));
    dialog->setObjectName(QStringLiteral("addProjectFilesPanel"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // A project package is a folder: the panel lists folders and takes those named "*.Qorlproject".
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setNameFilter(QStringLiteral("*.") + MultiProjectReportsMenuView::expectedExt().front());
    PanelFolder::follow(dialog, QString::fromLatin1(PanelFolderKeys::documents));
    // open() returns at once and the choice arrives later in the handler, so the dialog lives on
    // the heap and deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<MultiProjectReportsMenuViewController> self(this);
    connect(dialog, &QFileDialog::accepted, this, [self, dialog] {
        if (!self)
            return;
        QStringList packages;
        for (const QString& path : dialog->selectedFiles()) {
            // Directory mode can return a folder of any name, so the suffix is checked again here,
            // with exact case.
            if (MultiProjectReportsMenuView::expectedExt().contains(QFileInfo(QDir::cleanPath(path)).suffix()))
                packages.append(QDir::cleanPath(path));
        }
        self->addProjectFiles(packages);
    });
    dialog->open();
}

// The common end of the add button and of drops. Without a document, nothing is added.
void MultiProjectReportsMenuViewController::addProjectFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        // Asked for each path after the earlier ones were appended, so a package named twice in
        // one drop is compared with its first entry too.
        if (!m_document || m_document->holdsProject(path))
            continue;
        auto project = std::make_shared<MultiProject>(path);
        project->reload(true);
        m_document->appendProject(std::move(project));
        showLoading();
        // Once for each project, so its row appears while it is still loading.
        reloadData();
    }
}

// Removes one project, even when a timeline row of it is selected; the Delete key, in contrast,
// passes over timeline rows.
void MultiProjectReportsMenuViewController::removeProject()
{
    // This shared pointer keeps the project and its url alive while the document drops it.
    const auto project = selectedProject();
    if (!project)
        return;
    if (m_document)
        m_document->removeProjects(project->url());
    reloadData();
    // The rebuild sends no selection signal, so the inspector has to be emptied here.
    if (m_inspector)
        m_inspector->showProject(nullptr);
}

// The projects are gathered before the first removal, since projectOf() finds a project only while
// the document lists it. With only timeline rows selected, nothing is removed, but the list is
// still rebuilt and the inspector emptied.
void MultiProjectReportsMenuViewController::removeSelectedProjectRows()
{
    std::vector<std::shared_ptr<MultiProject>> rows;
    for (QTreeWidgetItem* item : m_outlineView->selectedItems()) {
        if (item->parent())
            continue;
        if (auto project = projectOf(item))
            rows.push_back(std::move(project));
    }
    // From the last gathered to the first; the shared pointers in rows keep each url valid until
    // the loop ends.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (m_document)
            m_document->removeProjects((*it)->url());
    }
    reloadData();
    if (m_inspector)
        m_inspector->showProject(nullptr);
}

void MultiProjectReportsMenuViewController::useHideProject()
{
    const auto project = selectedProject();
    if (!project)
        return;
    project->setEnabled(!project->isEnabled());
    // No undo step; the document is edited so that autosave keeps the switch.
    if (m_document)
        m_document->projectSettingsChanged();
    // Goes through the pending set so that the row is filled in one place, fillPendingItems(), but
    // without waiting for the coalesced run. Rows already pending are filled along with it.
    m_pendingItems.insert(reinterpret_cast<quintptr>(project.get()));
    m_fill->runNow();
    if (m_inspector)
        m_inspector->showProject(m_inspector->currentMultiProject());
}

void MultiProjectReportsMenuViewController::doubleClick(QTreeWidgetItem* item)
{
    // Only timeline rows have a parent; a double click on a project row does nothing here.
    if (!item || !item->parent())
        return;
    const auto project = projectOf(item);
    if (!project)
        return;
    const QString name = item->data(0, timelineRole).toString();
    // Noted before the switch, after which the name would match in any case.
    const bool wasCurrent = name == project->currentTimeline();
    QPointer<MultiProjectReportsMenuViewController> self(this);
    // The callback may outlive this panel, hence the guarded pointer, and it holds the project by
    // shared pointer so that a removal meanwhile does not destroy it.
    project->setCurrentTimeline(name, [self, project, wasCurrent](bool ok) {
        if (!ok) {
            Functions::runModalAlert(
                localized("Unable to load the timeline.", "Loading of the timeline was not possible"),
                { localized("Ok", "default ok button") }, AlertStyle::warning);
            return;
        }
        // The refresh waits for the next turn of the event loop, and self is tested again there
        // because the panel may be gone by then.
        QTimer::singleShot(0, self, [self, project, wasCurrent] {
            if (!self)
                return;
            // Only a real change marks the document edited. A double click on the timeline already
            // current computes the report again without leaving an edit.
            if (self->m_document && !wasCurrent)
                self->m_document->projectSettingsChanged();
            else
                self->reloadSelectedReport();
            // Rebuilds the rows so the bolt moves to the new timeline. The inspector is told
            // separately, since this sends no signal.
            self->reloadData();
            if (self->m_inspector)
                self->m_inspector->showProject(project);
        });
    });
}

// Follows the rule of selectedProject(): the first selected row decides, and a timeline row shows
// its project. An empty selection or the placeholder gives null, which empties the inspector.
void MultiProjectReportsMenuViewController::selectionDidChange()
{
    if (!m_inspector)
        return;
    const auto selected = m_outlineView->selectedItems();
    m_inspector->showProject(selected.isEmpty() ? nullptr : projectOf(selected.front()));
}

void MultiProjectReportsMenuViewController::reloadSelectedReport()
{
    if (m_main)
        m_main->reloadSelectedReport();
}

void MultiProjectReportsMenuViewController::showLoading()
{
    if (m_main)
        m_main->showLoading();
}

bool MultiProjectReportsMenuViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_outlineView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Backspace is included because the main delete key of Mac keyboards arrives as that key.
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            removeSelectedProjectRows();
            // Ends the event here, so the tree does not handle the key as well.
            return true;
        }
    }
    return QorlViewController::eventFilter(watched, event);
}
