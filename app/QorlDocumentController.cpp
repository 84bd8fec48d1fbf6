/*
 * Controls how documents are made, opened, listed and shown, and keeps the start window in step
 * with them. Most flows make an untitled document, check its class, add it to the list and then
 * show its windows; adding and removing pass through overrides that work out the start window's
 * visibility again. Panels and questions answer later, so their callbacks hold weak references and
 * check them before going on. Failures end in one place that logs each error and shows it unless
 * the user has seen it already. Capture setup reaches this code through static handlers set while
 * the controller lives.
 */
#include "app/QorlDocumentController.h"

#include "app/PackageClaim.h"
#include "app/SynergyImportCommand.h"
#include "app/ui/ReportWindowController.h"
#include "capture/ui/CaptureDeviceSelectionWindow.h"
#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Document.h"
#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "project/AddVideoFiles.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectDocument.h"
#include "project/ProjectWindows.h"
#include "project/ToolPane.h"
#include "platform/ModalResponse.h"
#include "platform/PackageLock.h"
#include "project/TimelineSorting.h"
#include "project/MultiProjectReportDocument.h"
#include "reports/ReportDocument.h"
#include "capture/CameraEngine.h"
#include "capture/CameraEngineError.h"
#include "capture/ui/CaptureDeviceSelectionWindow.h"
#include "services/SystemInformation.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeWindows.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/TrashFiles.h"
#include "services/PanelFolderKeys.h"
#include "widgets/PanelFolder.h"
#include "widgets/WindowHelpers.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>
#include <QWidget>

namespace {

// The open dialog: a package is a document, so accepting it (a typed path and Return, or the Open button on a
// selected package) opens it instead of browsing into it.
class PackageOpenDialog : public QFileDialog {
public:
    // packageOf gives the package a folder is or lies in, or an empty string for a plain folder;
    // open is called once for each document, after the dialog has closed.
    PackageOpenDialog(QWidget* parent, const QString& caption, std::function<QString(const QString&)> packageOf,
        std::function<void(const QString&)> open)
        : QFileDialog(parent, caption)
        , m_packageOf(std::move(packageOf))
        , m_open(std::move(open))
    {
    }

    void accept() override
    {
        // Packages and files, one or several at once, open as documents; a plain folder alone is browsed into.
        const QStringList chosen = selectedFiles();
        // Stays empty when the selection holds something that is neither a package nor a file,
        // which leaves the whole selection to the base class.
        QStringList documents;
        bool anyPackage = false;
        for (const QString& path : chosen) {
            const QFileInfo info(path);
            const QString package = info.isDir() ? m_packageOf(path) : QString();
            if (!package.isEmpty()) {
                anyPackage = true;
                // Two folders chosen inside one package both resolve to that package, which must
                // open once.
                if (!documents.contains(package))
                    documents.append(package);
            } else if (info.isFile()) {
                documents.append(path);
            } else {
                // One plain folder in the selection drops what was collected so far: opening a
                // part of the choice would hide that the rest was ignored.
                documents.clear();
                break;
            }
        }
        // A selection of files alone also goes to the base class, which checks it and emits
        // filesSelected.
        if (anyPackage && !documents.isEmpty()) {
            // done() closes the dialog without emitting filesSelected; QFileDialog::accept() would
            // emit it, and the handler connected in openDocument() would open the same paths
            // again.
            done(QDialog::Accepted);
            for (const QString& document : std::as_const(documents))
                m_open(document);
            return;
        }
        QFileDialog::accept();
    }

private:
    std::function<QString(const QString&)> m_packageOf;
    std::function<void(const QString&)> m_open;
};

} // namespace

QorlDocumentController::QorlDocumentController(QObject* parent)
    : DocumentController(parent)
{
    // The start window returns when the capture setup closes with no project open.
    QPointer<QorlDocumentController> self(this);
    // The handler is stored outside this object, so it holds a QPointer and does nothing once the
    // controller is gone.
    CaptureDeviceSelectionWindow::setClosedHandler([self] {
        if (!self)
            return;
        // The window is forgotten first, because updateSplashVisibility() asks whether the capture
        // setup is still open.
        self->setCaptureSetupWindow(nullptr);
        self->updateSplashVisibility();
    });
    // A static function serves here because the capture setup knows no controller;
    // handOverCapture() looks up the shared one when it needs it.
    CaptureDeviceSelectionWindow::setHandOverHandler(&QorlDocumentController::handOverCapture);
    // The first type is the default: an untitled document made without a type is a project.
    registerDocumentType(
        { QString::fromLatin1(ProjectDocument::typeName), { QString::fromLatin1(ProjectDocument::packageExtension) },
            Storage::package, [] { return std::make_shared<ProjectDocument>(); } });
    // The storage kind matters beyond saving: enclosingPackage() treats a folder as a document
    // only when its type is stored as a package.
    registerDocumentType({ QString::fromLatin1(HighlightschemeDocument::typeName),
        { QString::fromLatin1(HighlightschemeDocument::fileExtension) }, Storage::file,
        [] { return std::make_shared<HighlightschemeDocument>(); } });
    registerDocumentType({ QString::fromLatin1(ReportDocument::typeName),
        { QString::fromLatin1(ReportDocument::fileExtension) }, Storage::file,
        [] { return std::make_shared<ReportDocument>(); } });
    registerDocumentType({ QString::fromLatin1(MultiProjectReportDocument::typeName),
        { QString::fromLatin1(MultiProjectReportDocument::fileExtension) }, Storage::file,
        [] { return std::make_shared<MultiProjectReportDocument>(); } });
    registerDocumentType({ QString::fromLatin1(PlaylistDocument::typeName),
        { QString::fromLatin1(PlaylistDocument::packageExtension) }, Storage::package,
        [] { return std::make_shared<PlaylistDocument>(); } });
}

QorlDocumentController::~QorlDocumentController()
{
    // Both handlers are replaced by empty ones, so a capture setup that outlives the controller no
    // longer calls into this class.
    CaptureDeviceSelectionWindow::setClosedHandler({});
    CaptureDeviceSelectionWindow::setHandOverHandler({});
}

// Null when the shared controller is of another class, so callers have to check the result.
QorlDocumentController* QorlDocumentController::shared()
{
    return qobject_cast<QorlDocumentController*>(&DocumentController::shared());
}

// Finds the start window by its object name on the first call and keeps the outcome, even when
// nothing was found; the window therefore has to exist before the first call. The kept pointer
// turns null when the window is destroyed.
QWidget* QorlDocumentController::splashWindow()
{
    if (!m_splashWindow) {
        QPointer<QWidget> found;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("splashWindow")) {
                found = widget;
                break;
            }
        }
        m_splashWindow = found;
    }
    return m_splashWindow->data();
}

void QorlDocumentController::updateSplashVisibility()
{
    QPointer<QWidget> splash = splashWindow();
    if (!splash)
        return;
    // Both conditions are needed: during capture setup no document may be open yet, and the start
    // window must not come up beside it.
    if (documents().empty() && !captureSetupIsOpen())
        WindowHelpers::showOnMain(splash);
    else
        WindowHelpers::hideOnMain(splash);
}

void QorlDocumentController::setCaptureSetupWindow(QWidget* window)
{
    m_captureSetupWindow = window;
}

void QorlDocumentController::addDocument(std::shared_ptr<Document> document)
{
    // The base class changes the list first, since the visibility is worked out from documents().
    // The pointer is moved from here and must not be used afterwards.
    DocumentController::addDocument(std::move(document));
    updateSplashVisibility();
}

void QorlDocumentController::removeDocument(Document* document)
{
    // The same order as in addDocument(): with the last document gone from the list, the start
    // window comes back.
    DocumentController::removeDocument(document);
    updateSplashVisibility();
}

// Logs each error but shows a message only for one not yet shown. A cancel from
// PackageClaim::claim() is marked as shown and so ends in the log alone.
void QorlDocumentController::presentError(const Error& error)
{
    logInternal(error.localizedDescription(), QStringLiteral("presentError(_:)"));
    if (!error.wasShown())
        Functions::showMessage(error.localizedDescription(), AlertStyle::critical);
}

// Makes the project first and asks for its video afterwards, so that the panel has a project to
// fill. Until the answer comes the document is listed without a window; an abandoned or failed
// choice removes it again.
void QorlDocumentController::newDocument()
{
    auto made = openUntitledDocument(false);
    if (!made) {
        presentError(made.error());
        return;
    }
    std::shared_ptr<Document> document = *made;
    // Relies on the project type being registered first in the constructor. If another type were
    // the default, the document would be taken off the list again and reported as unknown.
    auto* project = qobject_cast<ProjectDocument*>(document.get());
    if (!project) {
        removeDocument(document.get());
        presentError(DocumentFailure(DocumentError::UnknownFileType));
        return;
    }
    // A weak reference keeps the waiting panel from holding the project alive; if the project is
    // closed meanwhile, the answer is ignored.
    std::weak_ptr<Document> weak = document;
    AddVideoFiles::chooseVideos(*project,
        // The panel's title says where the project goes: beside the video, which then moves or is copied into it.
        localized("Choose the match video: the project is made beside it, in its folder", "new project"),
        [this, weak](bool success, const std::optional<DocumentFailure>& error) {
            auto document = weak.lock();
            if (!document)
                return;
            if (success) {
                // The window is made on the main thread in a later step, so the project is looked
                // up once more when that step runs.
                runOnMain([this, weak] {
                    if (auto document = weak.lock())
                        showProjectWindow(document);
                });
                return;
            }
            // Abandoned: the splash window comes back when nothing else is open.
            removeDocument(document.get());
            // A cancel is the user's own choice and is not reported; neither is a failure that
            // comes without an error.
            if (error && error->code() != DocumentError::Cancelled)
                presentError(*error);
        });
}

// Gives a project its first timeline and the preferred sorting, then makes and shows the windows.
// It replaces the project's list of timeline files, so it suits newly made projects and not ones
// opened from disk. Other documents only get their windows.
void QorlDocumentController::showProjectWindow(const std::shared_ptr<Document>& document)
{
    if (auto* project = qobject_cast<ProjectDocument*>(document.get())) {
        const QString name = QString::fromLatin1(ProjectDocument::defaultTimelineName);
        project->setTimelineFiles({ name });
        project->setCurrentTimeline(name);
        const QString insertion
            = Preferences::getString(PreferenceIdentifier::Timeline::timelineRowInsertion, QString());
        // A preference text that names no known sorting leaves the project's sorting as it is.
        if (const auto sorting = timelineSortingFromText(insertion)) {
            project->setSorting(*sorting);
            project->refreshOnMainQueue();
        }
    }
    document->makeWindowControllers();
    document->showWindows();
}

std::optional<Error> QorlDocumentController::claimPackage(
    Document& document, const QString& path, const QString& typeName)
{
    return PackageClaim::claim(document, path, typeName);
}

std::optional<Error> QorlDocumentController::refusalToDisplay(const QString& typeName, const QString& path) const
{
    // A scheme shown on its own needs its editor window; without one it would be a document nobody sees.
    if (typeName != QLatin1String(HighlightschemeDocument::typeName) || HighlightschemeWindows::shared())
        return std::nullopt;
    // An empty path stands for a new scheme, as openHighlightschemeBuilder() passes it; there is
    // no file name to put into the text then.
    const QString text = path.isEmpty()
        ? localized("The highlight scheme editor is not available yet. To tag with a highlight scheme, open a project "
                    "and choose “Open highlight scheme” in its tool pane.",
              "refusal of a highlight scheme on its own")
        : localized("The highlight scheme “%@” cannot be opened on its own: the highlight scheme editor is not "
                    "available yet. To tag with it, open a project and choose “Open highlight scheme” in its tool "
                    "pane.",
              "refusal of a highlight scheme on its own", QFileInfo(path).fileName());
    return Error(text);
}

void QorlDocumentController::startNewCapturingProject()
{
    CaptureDeviceSelectionWindow::show(nullptr);
    // The setup window is recorded before the visibility is worked out, so the start window hides
    // behind it. The closed handler set in the constructor undoes this.
    if (auto* controller = CaptureDeviceSelectionWindow::windowController())
        setCaptureSetupWindow(controller->setupWindow());
    updateSplashVisibility();
}

void QorlDocumentController::synergyImport()
{
    runSynergyImport(*this);
}

// Only asks for the place; the work is done in createStandalonePlaylist() once a path is chosen.
// The dialog opens without blocking and deletes itself on closing.
void QorlDocumentController::newStandalonePlaylist()
{
    const QString extension = QString::fromLatin1(PlaylistDocument::packageExtension);
    auto* dialog = new QFileDialog(QApplication::activeWindow(),
        localized("Choose the location to save the new standalone playlist.", "document controller"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("newStandalonePlaylistPanel"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets the playlist's extension from the dialog.
    dialog->setDefaultSuffix(extension);
    dialog->setNameFilter(QStringLiteral("*.") + extension);
    PanelFolder::follow(dialog, QString::fromLatin1(PanelFolderKeys::documents));
    dialog->selectFile(localized("Standalone playlist", "document controller"));
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (path.isEmpty())
            return;
        auto made = createStandalonePlaylist(path);
        if (!made)
            presentError(made.error());
    });
    dialog->open();
}

// Makes the playlist package at the path and opens it. Everything that could refuse comes before
// the document is listed, so an error return leaves no open document behind. A failed write is
// different: it is reported by its callback, and the playlist stays open.
Expected<std::shared_ptr<Document>> QorlDocumentController::createStandalonePlaylist(const QString& path)
{
    const QString target = canonicalTarget(path);
    if (target.isEmpty())
        return Error(DocumentFailure(DocumentError::CanNotCreateFile));
    const QFileInfo targetInfo(target);
    // exists() follows links and is false for a link whose target is gone, so links are tested for
    // separately; such a link also occupies the name.
    if (targetInfo.exists() || targetInfo.isSymLink()) {
        // What the user chose to replace goes to the Trash; an open document is never replaced.
        for (const auto& open : documents()) {
            // Empty for a document without a file on disk, which cannot collide with the target.
            const QString openPath = QFileInfo(open->fileUrl()).canonicalFilePath();
            // Refuses the same path and either one lying inside the other: with /m/Cup open,
            // /m/Cup and /m/Cup/a are refused. The added slash keeps /m/Cup2 from counting as
            // inside /m/Cup.
            if (!openPath.isEmpty()
                && (openPath == target || openPath.startsWith(target + QLatin1Char('/'))
                    || target.startsWith(openPath + QLatin1Char('/'))))
                return Error(DocumentFailure(DocumentError::UnableToSaveBecauseFileExists));
        }
        // Nor one another Quorlane has open.
        if (std::optional<Error> refusal = PackageLock::refusalToReplace(target))
            return *refusal;
        // When the old item cannot be moved away nothing is overwritten: it stays and the call
        // fails.
        if (!moveToTrash(target)) {
            logInternal(QStringLiteral("Could not move ") + target + QStringLiteral(" to the Trash; it stays"),
                QStringLiteral("newStandalonePlaylist(_:)"));
            return Error(DocumentFailure(DocumentError::UnableToSaveBecauseFileExists));
        }
    }
    auto made = makeUntitledDocument(QString::fromLatin1(PlaylistDocument::typeName));
    if (!made)
        return made.error();
    auto* playlistDocument = qobject_cast<PlaylistDocument*>(made->get());
    if (!playlistDocument)
        return Error(DocumentFailure(DocumentError::UnknownFileType));
    // The folder is made before the document gets its location and lock, since both refer to a
    // package on disk.
    if (!QDir().mkpath(target))
        return Error(DocumentFailure(DocumentError::CanNotCreateFile));
    playlistDocument->setFileUrl(target);
    playlistDocument->lockNewPackage();
    playlistDocument->setFileType(QString::fromLatin1(PlaylistDocument::typeName));
    auto playlist = Playlist::initWithPlaylistDocument(target, QStringLiteral("playlist"), playlistDocument);
    playlist->shouldCleanup = true;
    playlistDocument->setPlaylist(playlist);
    playlistDocument->setShouldSave(true);
    // The write may end later: its failure is shown then.
    playlistDocument->saveTo(target, QString::fromLatin1(PlaylistDocument::typeName), Document::SaveOperation::save,
        [](const std::optional<Error>& error) {
            if (error)
                presentError(*error);
        });
    playlistDocument->setShouldCleanupOnClose(true);
    // From here the controller's list holds the document and the start window hides.
    addDocument(*made);
    noteNewRecentDocumentUrl(target);
    (*made)->makeWindowControllers();
    (*made)->showWindows();
    return *made;
}

// Sorts free space into four cases, with decimal limits in bytes: 1,000,000,000 is enough,
// 999,999,999 down to 100,000,000 asks the user, and 99,999,999 or less is refused. No value means
// that the space could not be read, which is a question for the user and not a refusal.
QorlDocumentController::CaptureDiskSpace QorlDocumentController::captureDiskSpace(std::optional<qint64> freeBytes)
{
    if (!freeBytes)
        return CaptureDiskSpace::unknown;
    if (*freeBytes > 999'999'999)
        return CaptureDiskSpace::enough;
    if (*freeBytes > 99'999'999)
        return CaptureDiskSpace::ask;
    return CaptureDiskSpace::refused;
}

// An existing project takes the engines at once. Without one, the shared controller makes a new
// project and checks the disk first. If neither is there, the completion, which may be empty,
// hears false.
void QorlDocumentController::handOverCapture(
    std::shared_ptr<Document> document, CaptureHandOver handOver, std::function<void(bool)> completion)
{
    if (auto* project = qobject_cast<ProjectDocument*>(document.get())) {
        project->beginCapture(std::move(handOver), std::move(completion));
        return;
    }
    if (auto* controller = shared()) {
        controller->checkDiskSpaceBeforeCapture(std::move(handOver), std::move(completion));
        return;
    }
    if (completion)
        completion(false);
}

// Makes a project for the capture, has the user save it, checks the space on its disk and then
// starts capturing. The save comes before the check because only the chosen place tells which disk
// counts.
void QorlDocumentController::checkDiskSpaceBeforeCapture(CaptureHandOver handOver, std::function<void(bool)> completion)
{
    // The shared way out: takes the new project off the list, if there is one, and reports false.
    // The controller is passed in because later callers may find it gone; the completion is copied
    // since the lambda lives on in callbacks.
    const auto refuse = [completion](QorlDocumentController* self, const std::shared_ptr<Document>& document) {
        if (self && document)
            self->removeDocument(document.get());
        if (completion)
            completion(false);
    };
    if (handOver.engines.empty()) {
        // Nothing has been made yet, so there is no document to remove.
        refuse(nullptr, nullptr);
        return;
    }
    auto made = makeUntitledDocument(QString::fromLatin1(ProjectDocument::typeName));
    if (!made) {
        presentError(made.error());
        refuse(nullptr, nullptr);
        return;
    }
    std::shared_ptr<Document> document = *made;
    auto* project = qobject_cast<ProjectDocument*>(document.get());
    if (!project) {
        refuse(nullptr, nullptr);
        return;
    }
    addDocument(document);
    // In the documents folder, or the home folder where there is none: never wherever Quorlane was started from.
    const QString folder = Functions::userDocumentsFolder();
    // The time is written with dots because some file systems do not allow colons in names.
    const QString suggested = QDir(folder).filePath(localized("Capture", "name of a new capture project")
        + QLatin1Char(' ') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"))
        + QLatin1Char('.') + QString::fromLatin1(ProjectDocument::packageExtension));
    ProjectWindows* windows = ProjectWindows::shared();
    // Without project windows there is no panel, which counts the same as a cancelled one.
    const auto chosen = windows ? windows->runProjectSavePanel(suggested) : std::nullopt;
    if (!chosen || chosen->isEmpty()) {
        refuse(this, document);
        return;
    }
    QPointer<QorlDocumentController> self(this);
    // The document is captured strongly here, so it lives until the save has reported back.
    project->saveAs(*chosen, [self, document, handOver, refuse, completion](const std::optional<Error>& error) {
        if (!self)
            return;
        auto* project = qobject_cast<ProjectDocument*>(document.get());
        // A save without an error must still have left a location, as the disk check below depends
        // on it.
        if (error || !project || project->fileUrl().isEmpty()) {
            if (error)
                presentError(*error);
            refuse(self, document);
            return;
        }
        const char* comment = "free space";
        const auto space = freeDiskSpace(project->fileUrl());
        bool goOn = true;
        // Each case decides whether to go on: an unknown or small amount leaves it to the user,
        // too little ends it with a message.
        switch (captureDiskSpace(space)) {
        case CaptureDiskSpace::unknown:
            goOn = Functions::confirm(localized("Qorl is unable to check the available space on the selected disk. "
                                                "Are you sure you want to start capturing?",
                comment));
            break;
        case CaptureDiskSpace::refused:
            Functions::runModalAlert(localizedDescription(CameraEngineError::notEnoughDiskspace),
                { localized("Ok", "default ok button") }, AlertStyle::critical);
            goOn = false;
            break;
        case CaptureDiskSpace::ask:
            goOn = Functions::confirm(localized("There is only %@ available on the selected disk. Are you sure you "
                                                "want to start capturing?",
                comment, byteCountDescription(*space)));
            break;
        case CaptureDiskSpace::enough:
            break;
        }
        // The save panel and the questions took their time: a source may have stopped meanwhile.
        auto ready = handOver;
        // Works on a copy because the captured hand-over is constant inside this lambda.
        ready.dropStoppedEngines();
        if (!goOn || ready.engines.empty()) {
            refuse(self, document);
            return;
        }
        // The engines stop reporting to their earlier delegates before the project takes them
        // over. This waits until the last question is answered, so a refusal above leaves the
        // delegates in place.
        for (const auto& engine : ready.engines)
            engine->setDelegate(nullptr);
        project->storeCreationDate(QDateTime::currentDateTime());
        self->showProjectWindow(document);
        std::weak_ptr<Document> weak = document;
        // The callback holds the project weakly. If it was closed meanwhile, refuse() gets null,
        // skips the removal and still reports false.
        project->beginCapture(ready, [self, weak, refuse, completion](bool success) {
            if (!success) {
                refuse(self, weak.lock());
                return;
            }
            if (completion)
                completion(true);
        });
    });
}

// Returns the new scheme document, or null after a refusal or failure. The caller does not own it:
// the controller's list keeps it alive.
Document* QorlDocumentController::openHighlightschemeBuilder()
{
    // Asked before anything is made, so a refusal needs no clean-up.
    if (auto refusal = refusalToDisplay(QString::fromLatin1(HighlightschemeDocument::typeName), QString())) {
        presentError(*refusal);
        return nullptr;
    }
    auto made = makeUntitledDocument(QString::fromLatin1(HighlightschemeDocument::typeName));
    if (!made) {
        presentError(made.error());
        return nullptr;
    }
    auto* scheme = dynamic_cast<HighlightschemeDocument*>(made->get());
    if (!scheme)
        return nullptr;
    addDocument(*made);
    scheme->makeWindowControllers();
    scheme->showWindows();
    // Loading is finished only after the windows exist and are shown.
    scheme->finishLoading();
    return scheme;
}

// Opens an empty report; with a data source, that document's data is selected in it as well. Null
// is allowed and leaves the choice to the user.
void QorlDocumentController::openReportBuilder(Document* dataSource)
{
    auto made = makeUntitledDocument(QString::fromLatin1(ReportDocument::typeName));
    if (!made) {
        presentError(made.error());
        return;
    }
    if (!dynamic_cast<ReportDocument*>(made->get()))
        return;
    addDocument(*made);
    (*made)->makeWindowControllers();
    (*made)->showWindows();
    if (!dataSource)
        return;
    // The data set is matched by display name, and only once the window controllers exist to
    // receive it.
    for (QObject* controller : (*made)->windowControllers()) {
        if (auto* window = qobject_cast<ReportWindowController*>(controller))
            window->selectDataSet(dataSource->displayName());
    }
}

// Follows the same steps as openReportBuilder() but selects no data set.
void QorlDocumentController::openMultiProjectReportBuilder()
{
    auto made = makeUntitledDocument(QString::fromLatin1(MultiProjectReportDocument::typeName));
    if (!made) {
        presentError(made.error());
        return;
    }
    if (!dynamic_cast<MultiProjectReportDocument*>(made->get()))
        return;
    addDocument(*made);
    (*made)->makeWindowControllers();
    (*made)->showWindows();
}

// Built from the registered types, so a type added in the constructor appears without a change
// here. Extensions abc and xyz would give the patterns *.abc *.xyz in one filter.
QStringList QorlDocumentController::openDialogNameFilters() const
{
    QStringList patterns;
    for (const QString& typeName : documentTypeNames()) {
        if (const DocumentType* type = documentType(typeName)) {
            for (const QString& extension : type->extensions)
                patterns.append(QStringLiteral("*.") + extension);
        }
    }
    return { localized("Quorlane documents (%@)", "open dialog file filter", patterns.join(QLatin1Char(' '))),
        localized("All files (*)", "open dialog file filter") };
}

// Walks from the path upwards and returns the nearest folder whose type is stored as a package,
// the path itself included. For /m/Cup/videos/a with Cup a package, it tests a, then videos, then
// returns /m/Cup. Empty when there is none.
QString QorlDocumentController::enclosingPackage(const QString& path) const
{
    QString current = QFileInfo(path).absoluteFilePath();
    while (!current.isEmpty() && current != QLatin1String("/")) {
        const QFileInfo info(current);
        if (info.isDir()) {
            const auto type = typeForContentsOfUrl(current);
            if (type && storageOfType(*type) == Storage::package)
                return current;
        }
        const QString parent = info.absolutePath();
        // Stops at a root other than "/", such as a drive, where the parent is the folder itself
        // and the loop would not end.
        if (parent == current)
            break;
        current = parent;
    }
    return {};
}

// Three ways lead out of this dialog: accepting a selection with a package, entering a package
// folder, and filesSelected for ordinary files. Each closes the dialog by a path that does not
// trigger the others, so a document opens once.
void QorlDocumentController::openDocument()
{
    auto* dialog = new PackageOpenDialog(
        QApplication::activeWindow(), localized("Open", "open dialog title"),
        [this](const QString& path) { return enclosingPackage(path); },
        [this](const QString& package) { openDocumentsAndShow({ package }); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The desktop's own dialogs cannot take a package folder as one document.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilters(openDialogNameFilters());
    PanelFolder::follow(dialog, QString::fromLatin1(PanelFolderKeys::documents));
    QPointer<QFileDialog> guard(dialog);
    // Entering a package folder opens it instead of browsing into it.
    connect(dialog, &QFileDialog::directoryEntered, this, [this, guard](const QString& directory) {
        const QString package = enclosingPackage(directory);
        if (package.isEmpty() || !guard)
            return;
        // Steps back out of the package, so that the dialog's folder is the one holding it and not
        // its inside.
        guard->setDirectory(QFileInfo(package).absolutePath());
        // Chosen as much as one selected and opened: the next panel starts beside it.
        guard->selectFile(package);
        // done() is protected in QFileDialog but public in QDialog, hence the cast; the call is
        // virtual and still reaches the dialog's own version.
        static_cast<QDialog*>(guard.data())->done(QDialog::Accepted);
        openDocumentsAndShow({ package });
    });
    connect(
        dialog, &QFileDialog::filesSelected, this, [this](const QStringList& files) { openDocumentsAndShow(files); });
    dialog->open();
}

// Opens everything directly except a highlight scheme chosen while documents are open: that may be
// meant for a project, so the projects are asked first. The suffix is compared without regard to
// case.
void QorlDocumentController::openDocument(const QString& path, bool display, OpenCompletion completion)
{
    const bool scheme = QFileInfo(path).suffix().compare(
                            QLatin1String(HighlightschemeDocument::fileExtension), Qt::CaseInsensitive)
        == 0;
    if (!scheme || documents().empty()) {
        DocumentController::openDocument(path, display, std::move(completion));
        return;
    }
    // Front to back: the project of the active window first, then the others as they were opened.
    std::vector<std::weak_ptr<ProjectDocument>> projects;
    QWidget* active = QApplication::activeWindow();
    for (const auto& document : documents()) {
        auto project = std::dynamic_pointer_cast<ProjectDocument>(document);
        if (!project)
            continue;
        // A project without a window yet cannot be the front one and goes to the end.
        const bool front = active && project->windowForSheet() && project->windowForSheet()->window() == active;
        projects.insert(front ? projects.begin() : projects.end(), project);
    }
    askProjectsAboutScheme(path, display, std::move(completion), std::move(projects));
}

// Asks one project per round and calls itself with the rest, so the list shrinks until a project
// takes the scheme or none is left. Then the scheme opens as a document of its own, which is also
// what happens with no project open.
void QorlDocumentController::askProjectsAboutScheme(const QString& path, bool display, OpenCompletion completion,
    std::vector<std::weak_ptr<ProjectDocument>> projects)
{
    // A project closed while an earlier one was asked is passed over.
    while (!projects.empty() && projects.front().expired())
        projects.erase(projects.begin());
    if (projects.empty()) {
        DocumentController::openDocument(path, display, std::move(completion));
        return;
    }
    const std::shared_ptr<ProjectDocument> project = projects.front().lock();
    projects.erase(projects.begin());
    QPointer<QorlDocumentController> self(this);
    Functions::showAlertWithButtons(
        localized("Do you want to edit the selected highlight scheme or use in the analyser?", "document controller"),
        { localized("Use in analyser", "document controller"), localized("Edit", "document controller") },
        AlertStyle::informational, nullptr,
        [self, path, display, completion = std::move(completion), projects = std::move(projects),
            weakProject = std::weak_ptr<ProjectDocument>(project)](int answer) mutable {
            if (!self)
                return;
            const auto asked = weakProject.lock();
            // "Edit" does not open the scheme at once but moves on to the next project; so does a
            // project closed while its question was up.
            if (answer != ModalResponse::firstButton || !asked) {
                self->askProjectsAboutScheme(path, display, std::move(completion), std::move(projects));
                return;
            }
            if (ProjectWindows* windows = ProjectWindows::shared()) {
                if (ToolPane* tools = windows->toolPane(*asked)) {
                    logInternal(QStringLiteral("ToolView"), QStringLiteral("loadHighlightscheme(url:initialLoad:)"));
                    tools->addHighlightschemeTab(path, false);
                }
            }
            // No document and no error: the scheme was used in a project, and
            // openDocumentsAndShow() takes this as success.
            if (completion)
                completion(nullptr, false, std::nullopt);
        });
}

void QorlDocumentController::openDocumentsAndShow(const QStringList& paths)
{
    for (const QString& path : paths) {
        // Each path has its own callback with its own copy of the path, so one failure neither
        // stops the others nor loses its file name.
        openDocument(path, true, [path](std::shared_ptr<Document>, bool, const std::optional<Error>& error) {
            if (!error)
                return;
            // The analyst hears which file could not be opened, when the reason does not say it already.
            const QString name = QFileInfo(path).fileName();
            // The name is looked for with and without its suffix, because some messages, such as
            // those of PackageClaim, leave the suffix out.
            if (name.isEmpty() || error->localizedDescription().contains(name)
                || error->localizedDescription().contains(QFileInfo(path).completeBaseName())) {
                presentError(*error);
                return;
            }
            Error named(localized("“%@” could not be opened.", "error when opening a document", name)
                + QStringLiteral("\n\n") + error->localizedDescription());
            // The wrapped error is a new object and starts without the mark; if it were not
            // carried over, a cancel already answered would come up as a message.
            if (error->wasShown())
                named.markShown();
            presentError(named);
        });
    }
}

void QorlDocumentController::reopenDocument(
    const QString& path, const QString& contentsPath, bool display, OpenCompletion completion)
{
    // The contents path stands in when the document had no path of its own.
    const QString own = path.isEmpty() ? contentsPath : path;
    const QFileInfo info(own);
    // A file that is gone or unreadable is passed over quietly: the completion gets neither
    // document nor error, so no message appears.
    if (own.isEmpty() || !info.exists() || !info.isReadable()) {
        if (completion)
            completion(nullptr, false, std::nullopt);
        return;
    }
    DocumentController::reopenDocument(path, contentsPath, display, std::move(completion));
}
