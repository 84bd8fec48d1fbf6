#pragma once

#include "widgets/SkinnedWindowController.h"

#include <Qt>

class PreferencesMenuViewController;
class QPushButton;
class QSplitter;
class QStackedWidget;

// The preferences window: the sidebar menu beside the pane tab view, which holds the panes in a fixed order
// (the index is how commands address them), and the reset button under the sidebar. Every pane stores what the
// user changes at once; there is no OK or Apply. Reset asks first and never closes the window: with Alt (the
// Option key) held it clears every stored setting but the machine identity ("reset application"), else it writes
// the registered defaults back except for the kept keys ("reset preferences"). Made once by the application and
// kept. Main thread only.
class PreferencesWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    enum Pane {
        generalPane = 0,
        timelinePane = 1,
        capturePane = 2,
        playbackPane = 3,
        overlayPane = 4,
        exportPane = 5,
        heskPane = 6,
        qorlRemotePane = 7,
        webHookPane = 8,
    };

    explicit PreferencesWindowController(QObject* parent = nullptr);

    QStackedWidget* paneTabView() const { return m_panes; }
    PreferencesMenuViewController* menuViewController() const { return m_menu; }
    QPushButton* resetButton() const { return m_resetButton; }
    QWidget* pane(Pane pane) const;

    // Shows pane `index`; an index outside the pane tab view does nothing. The sidebar's selection and the
    // window title stay as they are, as when a pane is chosen by its command.
    void showPane(int index);

    // The question and what follows it; `modifiers` are those of the event that asked.
    void reset(Qt::KeyboardModifiers modifiers);
    void resetPreferences();
    void resetApplication();

public slots:
    void general() { showPane(generalPane); }
    void timeline() { showPane(timelinePane); }
    void capture() { showPane(capturePane); }
    void playback() { showPane(playbackPane); }
    void overlay() { showPane(overlayPane); }
    void exportSettings() { showPane(exportPane); }
    void Hesk() { showPane(heskPane); }
    void QorlRemote() { showPane(qorlRemotePane); }
    // The reset question, with the keyboard modifiers held now.
    void resetDefaultPreferences();

protected:
    void windowDidLoad() override;

private:
    void showStoredValuesOfCurrentPane();

    PreferencesMenuViewController* m_menu = nullptr;
    QStackedWidget* m_panes = nullptr;
    QPushButton* m_resetButton = nullptr;
};
