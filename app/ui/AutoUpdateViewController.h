#pragma once

#include "widgets/QorlViewController.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The content of the update window: which version is offered, its notes, and a button that opens its download
// page in the browser. The application downloads and installs nothing itself. When no newer build is offered
// once the view appears, the window closes and says so. Main thread only.
class AutoUpdateViewController : public QorlViewController {
    Q_OBJECT
public:
    explicit AutoUpdateViewController(QWidget* parent = nullptr);

    QLabel* versionLabel() const { return m_versionLabel; }
    QLabel* betaLabel() const { return m_betaLabel; }
    QPlainTextEdit* notes() const { return m_notes; }
    QPushButton* installButton() const { return m_installButton; }
    QPushButton* ignoreButton() const { return m_ignoreButton; }
    QCheckBox* autoUpdateOnLaunch() const { return m_autoUpdateOnLaunch; }

    // Opens the offered version's download page in the browser.
    void installPressed();

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;

private:
    void closeWindow();

    QLabel* m_versionLabel = nullptr;
    QLabel* m_betaLabel = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QPushButton* m_installButton = nullptr;
    QPushButton* m_ignoreButton = nullptr;
    QCheckBox* m_autoUpdateOnLaunch = nullptr;
    bool m_decided = false;
};
