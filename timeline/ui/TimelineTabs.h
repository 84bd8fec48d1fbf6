#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTabBar>

#include <map>
#include <vector>

class ProjectDocument;
class QMenu;

// The tabs of a project's timelines above the timeline pane: one per timeline file, named after it, in the
// project's order, and a last narrow "+" tab that makes a new timeline. Choosing a tab switches the project to that
// timeline; each tab's menu renames or removes its timeline or moves the selection into it. The project carries
// out every change of the set of timelines. Switching remembers the selection of the timeline left and gives it
// back when its tab is chosen again. Main thread only.
class TimelineTabControl : public QTabBar {
    Q_OBJECT
public:
    explicit TimelineTabControl(ProjectDocument* document, QWidget* parent = nullptr);

    ProjectDocument* document() const { return m_document.data(); }
    // Builds the tabs from the project's timeline files, the current one selected.
    void reloadTimelineTabs();
    // The menu of tab `index`; null for the "+" tab, beyond the tabs and without timelines. The caller owns it.
    QMenu* menuForTab(int index);
    // The selection of the tab at `index`, as choosing it with the mouse does.
    void chooseTab(int index);

signals:
    // A chosen tab's timeline has loaded (true) or could not be read (false).
    void timelineSwitched(bool ok);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // What was selected in a timeline, by names and times: the objects do not survive a switch.
    struct Selection {
        QStringList rows;
        std::vector<std::pair<QString, std::pair<double, double>>> highlights;
        std::vector<std::pair<QString, double>> markers;
    };
    Selection takeSelection() const;
    void restoreSelection(const Selection& selection) const;
    bool isAddTab(int index) const;

    QPointer<ProjectDocument> m_document;
    std::map<QString, Selection> m_selections;
    bool m_rebuilding = false;
};
