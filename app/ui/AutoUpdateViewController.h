#pragma once

#include "widgets/QorlViewController.h"

#include "services/UpdateDownload.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The content of the update window: which version is offered, its notes, and its one action. When the feed
// offers a package, "Download update" fetches it with progress into the temporary-items folder and checks its
// SHA-256; "Install and restart" then hands the checked Debian package to the desktop's installer (or shows it
// with the command that installs it) and quits the normal way, so documents are asked to be saved. Without a
// package the button opens the download page. When no newer build is offered once the view appears, the window
// closes and says so. Closing the window cancels a download. Main thread only.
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

    QProgressBar* progressBar() const { return m_progressBar; }
    QLabel* progressLabel() const { return m_progressLabel; }
    bool readyToInstall() const { return m_readyToInstall; }
    // Where the package is downloaded to; empty when this run has no private temporary folder.
    static QString destinationFileUrl();
    UpdateDownload* download() const { return m_download; }

    // Downloads, installs, or opens the offered version's download page, as the offer allows.
    void installPressed();

protected:
    void hideEvent(QHideEvent* event) override;

    void viewDidLoad() override;
    void viewDidAppear() override;

private:
    void closeWindow();
    void startDownload();
    void showProgress(qint64 received, qint64 total);
    void downloadFinished(const UpdateDownload::Result& result);
    void showOffer();
    void showReady();
    void install();
    void cleanUp();
    void openDownloadPage();

    QLabel* m_versionLabel = nullptr;
    QLabel* m_betaLabel = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QPushButton* m_installButton = nullptr;
    QPushButton* m_ignoreButton = nullptr;
    QCheckBox* m_autoUpdateOnLaunch = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_progressLabel = nullptr;
    UpdateDownload* m_download = nullptr;
    bool m_decided = false;
    bool m_readyToInstall = false;
};
