#pragma once

#include "platform/NotificationCenter.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/ui/HighlightschemeInspectorType.h"
#include "widgets/QorlViewController.h"

#include <QPointer>

#include <memory>
#include <vector>

class Highlightscheme;
class HighlightschemeView;
class InspectorAlternateStatesViewController;
class InspectorAppearanceViewController;
class InspectorAutomationViewController;
class InspectorNotificationsViewController;
class InspectorSettingsViewController;
class QLabel;
class QProgressBar;
class QScrollArea;
class QStackedWidget;

// The content of a scheme editor window: the canvas in its scroll area, the inspector area beside it, and the
// overlay shown while the board loads. It redraws the canvas on each step of its board's change counter and
// refreshes the visible inspector on its own board's "updateInspectors" and on undo and redo of its document,
// while its view is shown; notifications about other boards are ignored.
class HighlightschemeViewController : public QorlViewController {
    Q_OBJECT
public:
    explicit HighlightschemeViewController(HighlightschemeDocument* document, QWidget* parent = nullptr);
    ~HighlightschemeViewController() override;

    HighlightschemeDocument* document() const { return m_document.data(); }
    std::shared_ptr<Highlightscheme> highlightscheme() const;
    HighlightschemeView* highlightschemeView() const { return m_canvas; }
    QScrollArea* scrollView() const { return m_scrollView; }
    QStackedWidget* inspectorView() const { return m_inspectorView; }
    QWidget* loadingView() const { return m_loadingView; }
    // The settings inspector once it was first shown.
    InspectorSettingsViewController* settingsInspector() const { return m_settingsInspector; }
    InspectorAppearanceViewController* appearanceInspector() const { return m_appearanceInspector; }
    InspectorNotificationsViewController* notificationsInspector() const { return m_notificationsInspector; }
    InspectorAutomationViewController* automationInspector() const { return m_automationInspector; }
    InspectorAlternateStatesViewController* alternateStatesInspector() const { return m_alternateStatesInspector; }
    QProgressBar* loadingProgress() const { return m_loadingProgress; }

    HighlightschemeInspectorType currentVisibleInspector() const { return m_currentVisibleInspector; }
    // Shows that inspector alone and refreshes it for the selection.
    void showInspector(HighlightschemeInspectorType type);
    void refreshVisibleInspector();

    // Mirrors the document's loading state: the overlay with its progress instead of the canvas.
    void showLoadingState(bool showing, double percent);

signals:
    // An inspector was refreshed for the current selection.
    void inspectorRefreshed(HighlightschemeInspectorType type);

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addObservers();
    void removeObservers();
    void changeInspectorToSettings(const Notification& notification);

    QPointer<HighlightschemeDocument> m_document;
    HighlightschemeView* m_canvas = nullptr;
    QScrollArea* m_scrollView = nullptr;
    QScrollArea* m_inspectorScrollView = nullptr;
    QStackedWidget* m_inspectorView = nullptr;
    InspectorSettingsViewController* m_settingsInspector = nullptr;
    InspectorAppearanceViewController* m_appearanceInspector = nullptr;
    InspectorNotificationsViewController* m_notificationsInspector = nullptr;
    InspectorAutomationViewController* m_automationInspector = nullptr;
    InspectorAlternateStatesViewController* m_alternateStatesInspector = nullptr;
    QWidget* m_loadingView = nullptr;
    QProgressBar* m_loadingProgress = nullptr;
    HighlightschemeInspectorType m_currentVisibleInspector = HighlightschemeInspectorType::settings;
    bool m_hasObservers = false;
    int m_changeCounterToken = 0;
    std::weak_ptr<Highlightscheme> m_observedScheme;
    std::vector<ObserverToken> m_notificationObservers;
};
