#pragma once

#include "widgets/QorlViewController.h"

#include <QPointer>

class QListWidget;
#include <QStackedWidget>

// The sidebar of the preferences window: one entry per pane of the pane tab view, in its order, with the pane's
// title and its picture tinted in the skin's orange (purple for the cloud service). Choosing an entry shows that
// pane and titles the window after it ("Settings" for a pane without a title). The list is filled once, when it
// first appears. Main thread only.
class PreferencesMenuViewController : public QorlViewController {
    Q_OBJECT
public:
    explicit PreferencesMenuViewController(QWidget* parent = nullptr);

    // The pane tab view it lists; not owned.
    void setPaneTabView(QStackedWidget* panes) { m_panes = panes; }
    QStackedWidget* paneTabView() const { return m_panes; }

    QListWidget* outlineView() const { return m_outlineView; }
    bool shouldReload() const { return m_shouldReload; }
    // Fills the list from the pane tab view again.
    void reloadData();

    // The property of a pane that holds the name of its picture.
    static constexpr const char* paneImageProperty = "paneImage";

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;

private:
    void selectionDidChange();

    QListWidget* m_outlineView = nullptr;
    QPointer<QStackedWidget> m_panes;
    bool m_shouldReload = true;
};
