/*
 * Keeps the list of open documents and the registered document types, and does the opening,
 * duplicating, closing and recent-list work around them. An open goes from path to type name to
 * the type's factory, then through a read with undo registration off, and ends in endOpening,
 * which sets the file and the edited state. A read may end before the call returns or in a later
 * turn, so openContents and readDuplicate both handle the two cases through a small shared
 * Progress record. Documents are held by shared pointer in m_documents, while callbacks that
 * outlast a call hold them weakly. A document leaves the list through its closed signal or a
 * failed read.
 */
#include "platform/DocumentController.h"

#include "platform/Alerts.h"
#include "platform/CanonicalPath.h"
#include "platform/Dispatch.h"
#include "platform/Document.h"
#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "platform/PrivateFiles.h"
#include "platform/ThreadPoolWork.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QVariantList>

#include <algorithm>

const QString DocumentController::recentDocumentsKey = QStringLiteral("RecentDocumentURLs");

namespace {

// Not an owner: the first controller constructed puts itself here and its destructor takes it out
// again.
DocumentController* sharedController = nullptr;


QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

// Makes the controller on first use. One constructed earlier by other code is returned instead,
// because the constructor has already filled the pointer.
DocumentController& DocumentController::shared()
{
    if (!sharedController)
        new DocumentController(QCoreApplication::instance()); // becomes the shared one; goes with the application
    return *sharedController;
}

DocumentController::DocumentController(QObject* parent)
    : QObject(parent)
{
    if (!sharedController)
        sharedController = this;
}

DocumentController::~DocumentController()
{
    // A further controller leaves the pointer alone when it goes, since it was not the shared one.
    if (sharedController == this)
        sharedController = nullptr;
}

// Types are keyed by name. Registering a name again replaces the entry where it stands, so the
// order, which decides the default type and which type wins a shared extension, stays the same.
void DocumentController::registerDocumentType(DocumentType type)
{
    // QFileInfo::suffix gives extensions without the dot, so ".abc" is stored as "abc"; otherwise
    // it would match no file.
    for (QString& extension : type.extensions)
        if (extension.startsWith('.'))
            extension.remove(0, 1);
    const auto existing
        = std::find_if(m_types.begin(), m_types.end(), [&](const DocumentType& t) { return t.name == type.name; });
    if (existing != m_types.end())
        *existing = std::move(type);
    else
        m_types.push_back(std::move(type));
}

// The pointer leads into m_types, so use it before another type is registered; null for an unknown
// name.
const DocumentController::DocumentType* DocumentController::documentType(const QString& typeName) const
{
    for (const DocumentType& type : m_types)
        if (type.name == typeName)
            return &type;
    return nullptr;
}

// Unlike shared(), this makes no controller. Without one, or for an unknown type, the answer is
// Storage::file.
DocumentController::Storage DocumentController::storageOfType(const QString& typeName)
{
    const DocumentType* type = sharedController ? sharedController->documentType(typeName) : nullptr;
    return type ? type->storage : Storage::file;
}

QStringList DocumentController::documentTypeNames() const
{
    QStringList names;
    for (const DocumentType& type : m_types)
        names << type.name;
    return names;
}

// The type set as default wins, else the first registered one; empty when there are no types.
QString DocumentController::defaultType() const
{
    if (!m_defaultType.isEmpty())
        return m_defaultType;
    return m_types.empty() ? QString() : m_types.front().name;
}

// Decides by the name alone and reads nothing from disk. Only the part after the last dot counts,
// so "match.old.abc" is looked up as "abc", in any letter case, and the first registered type that
// has it is taken.
Expected<QString> DocumentController::typeForContentsOfUrl(const QString& path) const
{
    const QString extension = QFileInfo(path).suffix();
    if (!extension.isEmpty())
        for (const DocumentType& type : m_types)
            if (type.extensions.contains(extension, Qt::CaseInsensitive))
                return type.name;
    return Error(localized("The document “%@” could not be opened because documents of this kind are not supported.",
        "Error when opening a file whose extension belongs to no document type", fileName(path)));
}

// Takes a share in the document. Null and a document already in the list are ignored, as a second
// pass would connect its signals twice.
void DocumentController::addDocument(std::shared_ptr<Document> document)
{
    if (!document || std::find(m_documents.begin(), m_documents.end(), document) != m_documents.end())
        return;
    // Taken before the move empties `document`. The connections below capture this raw pointer,
    // because a shared one would keep the document alive through its own signal.
    Document* raw = document.get();
    m_documents.push_back(std::move(document));
    connect(raw, &Document::closed, this, [this, raw] { removeDocument(raw); });
    // A save as thus puts the new place into the recent list as well.
    connect(raw, &Document::didSave, this, [this](const QString& path) { noteNewRecentDocumentUrl(path); });
    emit documentsChanged();
}

// Does nothing for a document that is not in the list, so callers may call it after close() has
// already led here through the closed signal.
void DocumentController::removeDocument(Document* document)
{
    const auto found = std::find_if(m_documents.begin(), m_documents.end(),
        [document](const std::shared_ptr<Document>& open) { return open.get() == document; });
    if (found == m_documents.end())
        return;
    // Moved out before the erase, which could otherwise destroy the document in the middle of its
    // own close().
    std::shared_ptr<Document> removed = std::move(*found);
    m_documents.erase(found);
    // Someone else may still hold the document; its later signals must not reach this controller.
    disconnect(document, nullptr, this, nullptr);
    // The caller may be the document itself (its close); it goes when the event loop next turns.
    QMetaObject::invokeMethod(
        this, [removed = std::move(removed)] {}, Qt::QueuedConnection);
    emit documentsChanged();
}

// Compares canonical paths instead of the spellings given. Documents without a file are passed
// over, and a path with no canonical form matches nothing.
std::shared_ptr<Document> DocumentController::documentForUrl(const QString& path) const
{
    const QString wanted = canonicalPath(path);
    if (wanted.isEmpty())
        return nullptr;
    for (const auto& document : m_documents)
        if (!document->fileUrl().isEmpty() && canonicalPath(document->fileUrl()) == wanted)
            return document;
    return nullptr;
}

bool DocumentController::hasEditedDocuments() const
{
    return std::any_of(m_documents.begin(), m_documents.end(),
        [](const std::shared_ptr<Document>& document) { return document->isDocumentEdited(); });
}

// The document is made but not added to the list; that is left to the caller. An empty type name
// means the default type.
Expected<std::shared_ptr<Document>> DocumentController::makeUntitledDocument(const QString& typeName)
{
    const QString name = typeName.isEmpty() ? defaultType() : typeName;
    const DocumentType* type = documentType(name);
    // An unknown type, a type without a factory and a factory that returns null all end in the
    // same error below.
    std::shared_ptr<Document> document = type && type->factory ? type->factory() : nullptr;
    if (!document)
        return Error(localized("A new document of the kind “%@” could not be made.",
            "Error when no document can be made for a document type", name));
    document->setFileType(name);
    return document;
}

Expected<std::shared_ptr<Document>> DocumentController::openUntitledDocument(bool display)
{
    auto made = makeUntitledDocument();
    if (!made)
        return made;
    addDocument(*made);
    if (display) {
        made.value()->makeWindowControllers();
        made.value()->showWindows();
    }
    return made;
}

// Checks that the path exists and has the shape its type needs, a folder for a package and a plain
// file otherwise, before the factory runs. Nothing is read yet.
Expected<std::shared_ptr<Document>> DocumentController::makeDocumentToRead(const QString& path, const QString& typeName)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Error(localized("The document “%@” could not be opened because it does not exist.",
            "Error when opening a file that is not there", fileName(path)));
    // An unknown type passes both storage checks and is refused by makeUntitledDocument at the
    // end.
    const DocumentType* type = documentType(typeName);
    if (type && type->storage == Storage::package && !info.isDir())
        return Error(localized("The document “%@” could not be opened because it is not a folder.",
            "Error when a document package is a plain file", fileName(path)));
    if (type && type->storage == Storage::file && info.isDir())
        return Error(localized("The document “%@” could not be opened because it is a folder.",
            "Error when a plain document is a folder", fileName(path)));
    return makeUntitledDocument(typeName);
}

// Reads in one go and returns the finished document, with its file set and unedited. It is not
// added to the list and gets no windows.
Expected<std::shared_ptr<Document>> DocumentController::makeDocumentWithContentsOfUrl(
    const QString& path, const QString& typeName)
{
    auto made = makeDocumentToRead(path, typeName);
    if (!made)
        return made;
    const std::shared_ptr<Document>& document = *made;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // What reading sets up is the document's starting point, neither undoable nor an edit.
    UndoManager* undo = document->undoManager();
    undo->disableUndoRegistration();
    std::optional<Error> error = document->readFromUrl(absolute, typeName);
    // Turned back on before the error is looked at, so that each disable has its enable on both
    // ways out.
    undo->enableUndoRegistration();
    if (error)
        return *error;
    document->setFileUrl(absolute);
    document->updateChangeCount(Document::ChangeType::changeCleared);
    return made;
}

// The file is its own contents here, so the document ends unedited and goes into the recent list.
void DocumentController::openDocument(const QString& path, bool display, OpenCompletion completion)
{
    openContents(path, path, display, std::move(completion));
}

// For a document whose contents lie elsewhere than its file: it is read from `contentsPath`, then
// stands for `path` and counts as edited. `path` may be empty for a document that had no file.
void DocumentController::reopenDocument(
    const QString& path, const QString& contentsPath, bool display, OpenCompletion completion)
{
    openContents(path, contentsPath, display, std::move(completion));
}

// The checks run from the cheapest on, and each refusal ends in the completion with no document in
// the list. Past them, the completion comes from endOpening, before this returns or in a later
// turn.
void DocumentController::openContents(
    const QString& path, const QString& contentsPath, bool display, const OpenCompletion& completion)
{
    const auto finish = [&](std::shared_ptr<Document> document, bool alreadyOpen, std::optional<Error> error) {
        if (completion)
            completion(std::move(document), alreadyOpen, error);
    };
    // A document already open for this path is handed out again with alreadyOpen true, and
    // `contentsPath` is not looked at. An empty path finds none, so it goes on to a new document.
    if (std::shared_ptr<Document> open = documentForUrl(path)) {
        if (display)
            open->showWindows();
        finish(open, true, std::nullopt);
        return;
    }
    if (!QFileInfo::exists(contentsPath)) {
        finish(nullptr, false,
            Error(localized("The document “%@” could not be opened because it does not exist.",
                "Error when opening a file that is not there", fileName(contentsPath))));
        return;
    }
    const Expected<QString> type = typeForContentsOfUrl(contentsPath);
    if (!type) {
        finish(nullptr, false, type.error());
        return;
    }
    // Asked only for a document that is to be shown, and before it is made.
    if (display) {
        if (std::optional<Error> refusal = refusalToDisplay(*type, path.isEmpty() ? contentsPath : path)) {
            finish(nullptr, false, std::move(refusal));
            return;
        }
    }
    auto made = makeDocumentToRead(contentsPath, *type);
    if (!made) {
        finish(nullptr, false, made.error());
        return;
    }
    std::shared_ptr<Document> document = *made;
    // Claimed before the read, so a refusal leaves the contents unread, and the new document goes
    // with this scope. The claim is for the document's own place, not for the place its contents
    // come from, unless it has no other.
    if (std::optional<Error> refusal = claimPackage(*document, path.isEmpty() ? contentsPath : path, *type)) {
        finish(nullptr, false, std::move(refusal));
        return;
    }
    // Copies all that the end of the reading needs, because the references passed in may be gone
    // when a reader ends in a later turn.
    Opening opening { path, QFileInfo(contentsPath).absoluteFilePath(),
        canonicalPath(path) == canonicalPath(contentsPath), display, completion };
    // A reader that ends later leaves the document open meanwhile (shown with its progress, closed by a quit);
    // one that ends before returning is handled once the undo registration is back on, as a plain read.
    struct Progress {
        bool returned = false;
        // Two levels: the outer one is empty while the reader has not ended, the inner one is
        // empty when it ended without an error. A set outer value with an empty inner one is
        // therefore a success.
        std::optional<std::optional<Error>> endedEarly;
    };
    auto progress = std::make_shared<Progress>();
    QPointer<DocumentController> self(this);
    // Weak, so that a pending read does not keep a closed document alive; endOpening then gets
    // null and reports a cancelled opening.
    std::weak_ptr<Document> weak = document;
    UndoManager* undo = document->undoManager();
    undo->disableUndoRegistration();
    document->readFromUrlInBackground(
        opening.contentsPath, *type, [self, weak, progress, opening](const std::optional<Error>& error) {
            // Ended inside the call, with undo registration still off: the result is kept and
            // handled after the call.
            if (!progress->returned) {
                progress->endedEarly = error;
                return;
            }
            if (self)
                self->endOpening(weak.lock(), opening, true, error);
        });
    // Registration is off only for the part of the read that runs before the call returns.
    undo->enableUndoRegistration();
    progress->returned = true;
    if (progress->endedEarly) {
        endOpening(document, opening, false, *progress->endedEarly);
        return;
    }
    // In the list while it still reads, so closeAllDocuments finds it and a second open of it can
    // be answered. The callback passes added as true for this reason.
    addDocument(document);
    if (display) {
        document->makeWindowControllers();
        document->showWindows();
    }
}

// The one end of every read that openContents starts. `added` false means the reader ended before
// returning, so the document is neither in the list nor shown yet; true means both were done
// already, the showing only if asked for.
void DocumentController::endOpening(
    std::shared_ptr<Document> document, const Opening& opening, bool added, const std::optional<Error>& error)
{
    const auto finish = [&](std::shared_ptr<Document> opened, const std::optional<Error>& failure) {
        if (opening.completion)
            opening.completion(std::move(opened), false, failure);
    };
    if (!document) {
        // Closed while it read: nothing to tell the analyst.
        DocumentFailure cancelled(DocumentError::Cancelled);
        cancelled.markShown();
        // The reader's own error goes before the cancellation.
        finish(nullptr, error ? error : std::optional<Error>(cancelled));
        return;
    }
    if (error) {
        if (added) {
            if (!document->isClosed())
                document->close();
            // Usually close() has removed it already through the closed signal and this finds
            // nothing; it covers a document that was closed before but is still listed.
            removeDocument(document.get());
        }
        finish(nullptr, error);
        return;
    }
    document->setFileUrl(opening.contentsPath);
    // Makes the state just read the saved one, so the count equals the saved count.
    document->updateChangeCount(Document::ChangeType::changeCleared);
    if (!opening.ownContents) {
        // Contents kept elsewhere (an autosaved copy) are changes the document's own file lacks.
        document->setFileUrl(opening.path);
        // With the count cleared at 0, this makes it 1 against a saved 0, so the document is
        // edited and a close or save treats it as such.
        document->updateChangeCount(Document::ChangeType::changeDone);
    }
    if (!added)
        addDocument(document);
    // Contents kept elsewhere are not noted here; their document enters the recent list when it is
    // saved.
    if (opening.ownContents)
        noteNewRecentDocumentUrl(document->fileUrl());
    if (opening.display && !added) {
        document->makeWindowControllers();
        document->showWindows();
    }
    // Last, so that the completion finds the document listed, with its file set and its windows
    // made.
    finish(document, std::nullopt);
}

namespace {

// The contents at `path` copied to `copy`, whole; any thread. False when something could not be copied.
bool duplicateCopyContents(const QString& path, const QString& copy)
{
    const QFileInfo source(path);
    // QFile::copy does not overwrite, so this fails when `copy` exists already.
    if (!source.isDir())
        return QFile::copy(path, copy);
    // Hidden entries are part of the package too. Without FollowSymlinks the iterator does not
    // descend into linked folders.
    QDirIterator entries(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        // The path within the package is kept: "/a/P/x/y" from "/a/P" becomes `copy` + "/x/y".
        const QString target = copy + '/' + QDir(path).relativeFilePath(entry.filePath());
        // A link is followed only to a file inside the package: the copy gains nothing from outside it.
        if (entry.isSymLink() && !(resolvesInside(entry.filePath(), path) && QFileInfo(entry.filePath()).isFile())) {
            qWarning("Duplicate: left out the link %s", qUtf8Printable(entry.filePath()));
            continue;
        }
        // A real folder is only created. For a file, or a link let through above, the parent is
        // made first, and QFile::copy then writes the contents the link leads to, not a link.
        if (entry.isDir() && !entry.isSymLink()
                ? !QDir().mkpath(target)
                : !QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(entry.filePath(), target))
            return false;
    }
    // An empty package gives the loop nothing to create, so its folder is made here.
    return QFileInfo(copy).isDir() || QDir().mkpath(copy);
}

// Removes the scratch folder of a copy that failed and says so.
Error duplicateFailed(const QString& folder, const QString& path)
{
    // QDir with an empty path means the working directory, which would be deleted with all it
    // holds.
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
    return Error(localized("The document “%@” could not be duplicated.", "Error when a document could not be copied",
        QFileInfo(path).fileName()));
}

// Private from the start: a copy of a package must not be readable by others meanwhile. Empty when it failed.
QString duplicateScratchFolder()
{
    return PrivateFiles::makeScratchFolder(QStringLiteral("duplicate"));
}

} // namespace

// Copies and reads in the calling thread and returns the error; duplicateDocumentInBackground is
// the same with the copying on a worker.
Expected<std::shared_ptr<Document>> DocumentController::duplicateDocument(
    const QString& path, const QString& displayName)
{
    const Expected<QString> type = typeForContentsOfUrl(path);
    if (!type)
        return type.error();
    const QString folder = duplicateScratchFolder();
    // Keeps the file name, and with it the extension, inside a folder of its own.
    const QString copy = folder + '/' + QFileInfo(path).fileName();
    // The empty folder is tested first, so nothing is copied to a path that would then start at
    // the root.
    if (folder.isEmpty() || !duplicateCopyContents(path, copy))
        return duplicateFailed(folder, path);
    return readDuplicate(copy, folder, *type, displayName);
}

// The completion runs at once when the type is unknown or no folder could be made, otherwise later
// on the main thread.
void DocumentController::duplicateDocumentInBackground(
    const QString& path, const QString& displayName, DuplicateCompletion completion)
{
    const Expected<QString> type = typeForContentsOfUrl(path);
    if (!type) {
        completion(type.error());
        return;
    }
    const QString folder = duplicateScratchFolder();
    if (folder.isEmpty()) {
        completion(duplicateFailed(folder, path));
        return;
    }
    const QString copy = folder + '/' + QFileInfo(path).fileName();
    // Looked at only back on the main thread; the worker uses nothing but the captured strings.
    QPointer<DocumentController> self(this);
    // A package's files can be large (a season's timeline, its videos): they are copied on a worker, and the copy
    // is read back on the main thread as the menu's open reads.
    startOnThreadPool([self, path, copy, folder, typeName = *type, displayName, completion = std::move(completion)] {
        const bool copied = duplicateCopyContents(path, copy);
        runOnMain([self, path, copy, folder, typeName, displayName, completion, copied] {
            if (!copied) {
                completion(duplicateFailed(folder, path));
                return;
            }
            // The copy has succeeded but nobody is left to open it, so the folder goes and the
            // error comes marked as shown.
            if (!self) {
                QDir(folder).removeRecursively();
                DocumentFailure cancelled(DocumentError::Cancelled);
                cancelled.markShown();
                completion(Error(cancelled));
                return;
            }
            completion(self->readDuplicate(copy, folder, typeName, displayName));
        });
    });
}

// Takes charge of `folder`: a failure, or a close during the read, removes it, and a finished read
// leaves it in place. A document returned without an error may still be reading.
Expected<std::shared_ptr<Document>> DocumentController::readDuplicate(
    const QString& copy, const QString& folder, const QString& typeName, const QString& displayName)
{
    auto made = makeDocumentToRead(copy, typeName);
    if (!made) {
        QDir(folder).removeRecursively();
        return made;
    }
    const std::shared_ptr<Document> document = *made;
    // Set before the read, so that a window shown meanwhile has the name: "Match" becomes "Match
    // copy" in English.
    document->setDisplayName(localized("%@ copy", "Name of a duplicated document", displayName));
    // Read as the menu's open reads: a reader that ends later leaves the copy open (and shown by the caller)
    // meanwhile, so that a large timeline is not read in one turn of the main loop. The copy becomes untitled and
    // edited once it is read.
    struct Progress {
        bool returned = false;
        std::optional<std::optional<Error>> endedEarly;
    };
    auto progress = std::make_shared<Progress>();
    // Without a file, save() gives an error until the user has chosen a place, so the copy does
    // not go on writing into the scratch folder. The change marks it edited, as its contents are
    // saved nowhere else.
    const auto becomeCopy = [](Document& read) {
        read.setFileUrl({});
        read.updateChangeCount(Document::ChangeType::changeDone);
    };
    QPointer<DocumentController> self(this);
    std::weak_ptr<Document> weak = document;
    UndoManager* undo = document->undoManager();
    undo->disableUndoRegistration();
    document->readFromUrlInBackground(QFileInfo(copy).absoluteFilePath(), typeName,
        [self, weak, progress, folder, becomeCopy](const std::optional<Error>& error) {
            if (!progress->returned) {
                progress->endedEarly = error;
                return;
            }
            const auto read = weak.lock();
            // Closed during the read counts as given up, even when the read itself went well.
            if (!error && read && !read->isClosed()) {
                becomeCopy(*read);
                return;
            }
            if (read) {
                if (!read->isClosed())
                    read->close();
                if (self)
                    self->removeDocument(read.get());
            }
            QDir(folder).removeRecursively();
            // The caller got its document long ago and can no longer be given an error, so a late
            // failure is shown here, unless it was shown already.
            if (error && !error->wasShown() && Alerts::shared())
                Alerts::shared()->showMessage(error->localizedDescription(), AlertStyle::warning, nullptr, {});
        });
    undo->enableUndoRegistration();
    progress->returned = true;
    if (progress->endedEarly) {
        if (*progress->endedEarly) {
            QDir(folder).removeRecursively();
            // The first star opens the record that the reader ended, the second the error in it.
            // The document was not added yet and goes with this scope.
            return **progress->endedEarly;
        }
        becomeCopy(*document);
    }
    addDocument(document);
    return made;
}

// Gives the stored paths that still exist, without repeats, up to the limit. It writes nothing
// back: a missing file stays stored until the next note rewrites the list.
QStringList DocumentController::recentDocumentUrls() const
{
    QStringList urls;
    const QVariantList stored = UserDefaults::standard().arrayForKey(recentDocumentsKey).value_or(QVariantList());
    for (const QVariant& entry : stored) {
        if (urls.size() >= m_maximumRecentDocumentCount)
            break;
        const QString path = entry.toString();
        if (!path.isEmpty() && QFileInfo::exists(path) && !urls.contains(path))
            urls << path;
    }
    return urls;
}

// Puts the path first and stores the list anew. With a limit of 2 and A, B stored, noting B gives
// B, A, and noting C gives C, A, B, from which B is dropped.
void DocumentController::noteNewRecentDocumentUrl(const QString& path)
{
    const QString entry = canonicalPath(path);
    if (entry.isEmpty())
        return;
    QStringList urls = recentDocumentUrls();
    urls.removeAll(entry);
    urls.prepend(entry);
    while (urls.size() > m_maximumRecentDocumentCount)
        urls.removeLast();
    UserDefaults::standard().set(recentDocumentsKey, QVariant(urls));
    emit recentDocumentsChanged();
}

void DocumentController::clearRecentDocuments()
{
    UserDefaults::standard().removeObject(recentDocumentsKey);
    emit recentDocumentsChanged();
}

// A negative count becomes 0, which gives an empty list. The stored list is not cut here; reading
// applies the limit, and the next note stores the shorter list.
void DocumentController::setMaximumRecentDocumentCount(int count)
{
    m_maximumRecentDocumentCount = std::max(0, count);
}

// Asks the documents one after another and stops at the first refusal. The list is a copy of this
// moment, so a document added while a question is open is not asked.
void DocumentController::closeAllDocuments(std::function<void(bool allClosed)> completion)
{
    std::vector<std::weak_ptr<Document>> remaining(m_documents.begin(), m_documents.end());
    // With A, B, C open this gives C, B, A, and pop_back then takes A first.
    std::reverse(remaining.begin(), remaining.end()); // taken from the back
    closeNext(std::move(remaining), std::move(completion));
}

// One step of the chain: it asks one document, and the answer closes it and calls this again with
// the rest. A refusal ends the chain with false, and documents closed before it stay closed.
void DocumentController::closeNext(std::vector<std::weak_ptr<Document>> remaining, std::function<void(bool)> completion)
{
    std::shared_ptr<Document> document;
    // Passes over documents that went or were closed while an earlier one was asking.
    while (!document && !remaining.empty()) {
        document = remaining.back().lock();
        remaining.pop_back();
        if (document && document->isClosed())
            document.reset();
    }
    if (!document) {
        if (completion)
            completion(true);
        return;
    }
    // Weak, because a document that asks the user keeps this completion until the answer comes.
    QPointer<DocumentController> controller(this);
    std::weak_ptr<Document> asked = document;
    // Mutable because the answer moves the remaining documents and the completion on to the next
    // step, so each question takes one answer.
    document->canClose([controller, asked, remaining = std::move(remaining), completion](bool shouldClose) mutable {
        if (!controller)
            return;
        if (!shouldClose) {
            if (completion)
                completion(false);
            return;
        }
        // Locked again, as the document may have gone before the answer came; the chain goes on
        // either way.
        if (const std::shared_ptr<Document> closing = asked.lock())
            closing->close();
        controller->closeNext(std::move(remaining), std::move(completion));
    });
}
