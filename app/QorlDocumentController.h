#pragma once

#include "capture/CaptureHandOver.h"
#include "platform/DocumentController.h"
#include "widgets/DocumentCommands.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ProjectDocument;
class QWidget;

// The application's document controller. The application delegate makes it first, so it is the shared one. It
// knows the application's document types (projects, highlight schemes and reports so far), makes new projects, opens
// documents through an open dialog in which a package folder counts as one document, skips reopening documents
// that are gone, duplicates packages, and keeps the splash window visible exactly while no document and no
// capture set-up window is open. Main thread only.
class QorlDocumentController : public DocumentController, public DocumentCommands {
    Q_OBJECT
public:
    explicit QorlDocumentController(QObject* parent = nullptr);
    ~QorlDocumentController() override;

    // The shared controller when it is one of these, else null.
    static QorlDocumentController* shared();

    // The top-level window named "splashWindow", looked up once on first use.
    QWidget* splashWindow();
    // Shows the splash window while there is no document and no capture set-up window, hides it otherwise; both
    // later on the main thread.
    void updateSplashVisibility();
    // The capture set-up window while it is open; its owner sets it and clears it when the window closes.
    void setCaptureSetupWindow(QWidget* window);
    bool captureSetupIsOpen() const { return !m_captureSetupWindow.isNull(); }

    // A scheme file while projects are open: each project, the front-most first, is asked whether the scheme is
    // for its tagging panel ("Use in analyser", a new tab there; the scheme document is not opened) or for
    // editing; when every one says "Edit" (or none is open) it opens in its editor.
    void openDocument(const QString& path, bool display, OpenCompletion completion) override;
    void addDocument(std::shared_ptr<Document> document) override;
    void removeDocument(Document* document) override;

    // A new project: untitled and not yet shown, it chooses its first video and then opens its window; abandoned
    // (removed again) when the choice fails, with an alert unless it was cancelled.
    void newDocument() override;
    // A new, untitled highlight scheme in its own window.
    Document* openHighlightschemeBuilder() override;
    // A new, untitled report in its designer window.
    void openReportBuilder(Document* dataSource = nullptr) override;
    void openMultiProjectReportBuilder() override;
    // Opens the capture setup without a project; the start window hides while it is open.
    void startNewCapturingProject() override;
    // The save dialog for a new stand-alone playlist's package, not blocking; the playlist opens in its window.
    void newStandalonePlaylist() override;
    // The Synergy export folder made into a new stand-alone playlist (app/SynergyImportCommand).
    void synergyImport() override;
    // The new, empty stand-alone playlist at `path`, saved and shown. Something already at `path` goes to the
    // Trash first; an open document's package is refused.
    Expected<std::shared_ptr<Document>> createStandalonePlaylist(const QString& path);
    // What the free space of a new capture project's disk allows: unknown asks, under 100 MB refuses, under
    // 1 GB asks with the figure, from 1 GB on goes on.
    enum class CaptureDiskSpace { unknown, refused, ask, enough };
    static CaptureDiskSpace captureDiskSpace(std::optional<qint64> freeBytes);
    // A capture started without a project: a new project saved where the analyst says, the free space checked
    // with its questions, its windows opened and the capture handed to it. `completion` gets false (and the new
    // project is gone again) on a refusal, a cancel or a failure.
    void checkDiskSpaceBeforeCapture(CaptureHandOver handOver, std::function<void(bool)> completion);
    // The handler of captures the setup window starts: into `document`, or into a new project without one.
    static void handOverCapture(
        std::shared_ptr<Document> document, CaptureHandOver handOver, std::function<void(bool)> completion);

    // The open dialog, not blocking: any document type, a package folder chosen as one document.
    void openDocument() override;
    using DocumentController::openDocument;
    // Opens and shows each document; failures are shown as alerts.
    void openDocumentsAndShow(const QStringList& paths) override;

    // A document whose own file (or the given contents when it has none) is no longer readable is not reopened:
    // the completion receives nothing and no error.
    void reopenDocument(
        const QString& path, const QString& contentsPath, bool display, OpenCompletion completion) override;

    using DocumentController::duplicateDocument;
    // Duplicates the document at `sourcePath`: asks where the copy goes, copies, opens and shows the copy.
    Expected<std::shared_ptr<Document>> duplicateDocument(const QString& sourcePath);
    // The copy to a chosen `targetPath`: nothing at the target is touched unless it is another place than the
    // source (canonical paths compared) and the copy is complete; what was there goes to the Trash.
    Expected<std::shared_ptr<Document>> duplicateDocumentTo(const QString& sourcePath, const QString& targetPath);

    // Shows an error of the document machinery as a critical alert with "Ok".
    static void presentError(const Error& error);
    // Highlight schemes have no window of their own until the scheme editor exists: they are used from a
    // project's tool pane.
    std::optional<Error> refusalToDisplay(const QString& typeName, const QString& path) const override;
    // Projects and stand-alone playlists take their package's lock, or open read-only (app/PackageClaim).
    std::optional<Error> claimPackage(Document& document, const QString& path, const QString& typeName) override;

    // The name filters of the open dialog: every registered type's extensions.
    QStringList openDialogNameFilters() const;
    // The path of a package of a registered type that `path` lies in or is, or empty.
    QString enclosingPackage(const QString& path) const;

private:
    // The canonical form of a path that may not exist yet: its folder's canonical path and its name.
    static QString canonicalTarget(const QString& path);

    void askProjectsAboutScheme(const QString& path, bool display, OpenCompletion completion,
        std::vector<std::weak_ptr<ProjectDocument>> projects);

    void showProjectWindow(const std::shared_ptr<Document>& document);

    std::optional<QPointer<QWidget>> m_splashWindow; // none until looked up; a null pointer when not found
    QPointer<QWidget> m_captureSetupWindow;
};
