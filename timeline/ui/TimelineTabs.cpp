/*
 * Shows the project's timelines as tabs, followed by a "+" tab that makes a new one. Choosing a
 * tab remembers the selection of the timeline being left, starts loading the other and goes on in
 * a callback, which brings back the selection remembered for that one and rebuilds the tabs. The
 * tabs are always rebuilt from the document's file list and current timeline, so they show the
 * true state after a failed switch too. Callbacks hold QPointers, since the tab bar or the project
 * may be gone when they run.
 */
#include "timeline/ui/TimelineTabs.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/ProjectDocument.h"
#include "project/TimelineFiles.h"
#include "services/Functions.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace {

constexpr const char* addTabLabel = "+";

} // namespace

TimelineTabControl::TimelineTabControl(ProjectDocument* document, QWidget* parent)
    : QTabBar(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("timelineTabControl"));
    setDocumentMode(true);
    setExpanding(false);
    setDrawBase(false);
    // Removing and adding tabs moves the current index and emits this signal as well. Without the
    // `m_rebuilding` check a rebuild would be taken for a choice and start loading timelines.
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_rebuilding)
            chooseTab(index);
    });
}

bool TimelineTabControl::isAddTab(int index) const
{
    // The text alone would not do, as a timeline could itself be named "+". The add tab is the one
    // put in last.
    return index == count() - 1 && tabText(index) == QLatin1String(addTabLabel);
}

void TimelineTabControl::reloadTimelineTabs()
{
    if (!m_document)
        return;
    m_rebuilding = true;
    while (count() > 0)
        removeTab(0);
    const auto& current = m_document->currentTimeline();
    int selected = -1;
    for (const QString& name : m_document->timelineFiles()) {
        const int index = addTab(name);
        if (current && *current == name)
            selected = index;
    }
    const int add = addTab(QString::fromLatin1(addTabLabel));
    setTabToolTip(add, localized("New timeline", "timeline tab tooltip"));
    setCurrentIndex(selected >= 0 ? selected : -1);
    m_rebuilding = false;
}

void TimelineTabControl::chooseTab(int index)
{
    if (!m_document || index < 0 || index >= count())
        return;
    ProjectDocument& project = *m_document;
    if (isAddTab(index)) {
        // The tabs show the new timeline once the project has made it; a cancel goes back to the current one.
        QPointer<TimelineTabControl> self(this);
        TimelineFiles::createTimeline(project, [self](bool) {
            if (self)
                self->reloadTimelineTabs();
        });
        // The click has already made the "+" tab current. This goes back to the current timeline's
        // tab without waiting for the answer.
        reloadTimelineTabs();
        return;
    }
    // The callback needs the name, because an index may stand for another tab after a rebuild.
    const QString name = tabText(index);
    // Choosing the timeline that is already current must not load it again.
    if (name.isEmpty() || (project.currentTimeline() && *project.currentTimeline() == name))
        return;
    // Taken before the load starts, while the document still holds the timeline being left.
    // Leaving the same timeline again replaces what was remembered under its name.
    if (const auto& left = project.currentTimeline())
        m_selections[*left] = takeSelection();
    // Keeps a second switch from being started by a click on the tabs while this one is loading.
    // The callback enables them again whether or not the load worked.
    setEnabled(false);
    QPointer<TimelineTabControl> self(this);
    TimelineFiles::loadTimeline(project, name, true, false, [self, name](bool ok) {
        if (!self)
            return;
        self->setEnabled(true);
        if (ok) {
            // A timeline not left through these tabs before has nothing remembered, and its
            // selection stays as loaded.
            if (const auto found = self->m_selections.find(name); found != self->m_selections.end())
                self->restoreSelection(found->second);
        } else if (self->m_document) {
            // A file that is there but damaged says so, and why.
            const QString failure = self->m_document->timelineReadFailure();
            Functions::showMessage(failure.isEmpty()
                    ? localized("Error switching to timeline. Please make sure the timeline file exists!",
                        "Switch timeline went wrong")
                    : localized("Error switching to timeline: %@", "Switch timeline went wrong: why", failure),
                AlertStyle::warning, self->m_document->windowForSheet());
        }
        // The tab of the timeline that is current now, whichever it is.
        self->reloadTimelineTabs();
        // Comes last, so that listeners find the selection and the tabs already matching the
        // outcome.
        emit self->timelineSwitched(ok);
    });
}

QMenu* TimelineTabControl::menuForTab(int index)
{
    // The add tab is the last one and gets no menu, and neither does -1, which tabAt gives for a
    // point beside the tabs.
    if (!m_document || count() < 2 || index < 0 || index >= count() - 1)
        return nullptr;
    const QString name = tabText(index);
    auto* menu = new QMenu(this);
    // The actions capture the project and the tab's name, not its index: the tabs may be rebuilt
    // while the menu or a question is open.
    QPointer<ProjectDocument> project(m_document);
    QAction* rename = menu->addAction(localized("Change name", "change name row menu item"));
    connect(rename, &QAction::triggered, this, [project, name] {
        if (!project)
            return;
        Functions::askTextOkCancel(localized("Please give a new name for the timeline", "change timeline name"), name,
            false, project->windowForSheet(), [project, name](std::optional<QString> text) {
                if (project)
                    TimelineFiles::renameTimeline(*project, text, name);
            });
    });
    QAction* remove = menu->addAction(localized("Remove", "remove row menu item"));
    connect(remove, &QAction::triggered, this, [project, name] {
        if (project)
            TimelineFiles::confirmRemoveTimeline(*project, name);
    });
    // The selection to move lies in the current timeline, so that timeline's own tab does not
    // offer itself as the target.
    if (index != currentIndex()) {
        QAction* move = menu->addAction(
            localized("Move selected highlights and global markers to this timeline", "move highlights in timeline menu item"));
        connect(move, &QAction::triggered, this, [project, name] {
            if (project)
                TimelineFiles::askMoveOrCopySelection(*project, name);
        });
    }
    return menu;
}

void TimelineTabControl::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = menuForTab(tabAt(event->pos()));
    if (!menu)
        return;
    // popup returns at once, so the menu has to delete itself when it closes. Otherwise each one
    // would stay as a child of the tab bar.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

TimelineTabControl::Selection TimelineTabControl::takeSelection() const
{
    // Names and times are copied instead of pointers, so what is remembered keeps no part of the
    // left timeline alive and can be matched against newly loaded objects.
    Selection selection;
    const auto timeline = m_document->timeline();
    for (const auto& row : timeline->rows()) {
        if (row->selected)
            selection.rows.append(row->name());
        for (const auto& highlight : row->highlights()) {
            if (highlight->selected)
                selection.highlights.push_back({ row->name(), { highlight->start(), highlight->end() } });
        }
    }
    for (const auto& marker : timeline->storedGlobalMarkers()) {
        if (marker->selected)
            selection.markers.push_back({ marker->name, marker->time });
    }
    return selection;
}

void TimelineTabControl::restoreSelection(const Selection& selection) const
{
    const auto timeline = m_document->timeline();
    for (const auto& row : timeline->rows()) {
        // Rows are matched by name alone: of two rows with the same name both become selected if
        // one of them was.
        row->selected = selection.rows.contains(row->name());
        for (const auto& highlight : row->highlights()) {
            for (const auto& [rowName, times] : selection.highlights) {
                // The times must be exactly equal. A highlight moved from 2.0 to 2.1 seconds since
                // then is not found, while two in the same row with the same times are both
                // selected.
                if (rowName == row->name() && times.first == highlight->start() && times.second == highlight->end())
                    highlight->selected = true;
            }
        }
    }
    for (const auto& marker : timeline->storedGlobalMarkers()) {
        for (const auto& [name, time] : selection.markers) {
            if (name == marker->name && time == marker->time)
                marker->selected = true;
        }
    }
    // The flags above are set directly on the objects, so one refresh is asked for after all of
    // them are in place.
    m_document->refreshTimeline(false);
}
