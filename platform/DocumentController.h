#pragma once

#include "platform/Error.h"
#include "platform/Expected.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Document;

// Keeps the process's open documents and the kinds of document it can make.
//
// The first controller made becomes the shared one until it is destroyed (the application makes
// its subclass first thing); shared() makes a plain one when none exists. Documents are found by
// the canonical path of their file, so a document is open at most once. Opening finds the type by
// the file's extension, makes the document through the type's factory and lets it read; errors
// come back as values with their message, and showing them is the caller's job. Every open and
// every save of a document's own file goes to the front of the recent documents, kept in
// UserDefaults::standard() under recentDocumentsKey. Main thread only.
class DocumentController : public QObject {
    Q_OBJECT
public:
    // A package is a folder with the type's extension; a file type is a plain file.
    enum class Storage { file, package };
    using Factory = std::function<std::shared_ptr<Document>()>;
    struct DocumentType {
        QString name;
        QStringList extensions; // without the dot, matched without regard to case
        Storage storage = Storage::file;
        Factory factory;
    };
    using OpenCompletion
        = std::function<void(std::shared_ptr<Document> document, bool alreadyOpen, const std::optional<Error>& error)>;

    static const QString recentDocumentsKey; // "RecentDocumentURLs"
    static constexpr int defaultMaximumRecentDocumentCount = 10;

    static DocumentController& shared();

    explicit DocumentController(QObject* parent = nullptr);
    ~DocumentController() override;

    // Replaces a type of the same name. The first type registered is the default type.
    void registerDocumentType(DocumentType type);
    const DocumentType* documentType(const QString& typeName) const;
    // How documents of the type are stored, as the shared controller has it registered; a file when
    // there is no shared controller or no such type. Asks without making a shared controller.
    static Storage storageOfType(const QString& typeName);
    QStringList documentTypeNames() const;
    QString defaultType() const;
    void setDefaultType(const QString& typeName) { m_defaultType = typeName; }
    // The type whose extension the path has; an error naming the file when no type has it.
    Expected<QString> typeForContentsOfUrl(const QString& path) const;

    // In the order they were added.
    const std::vector<std::shared_ptr<Document>>& documents() const { return m_documents; }
    // Adding an open document again does nothing. A removed document lives on until the event
    // loop's next turn, so it may remove itself from inside its own calls.
    virtual void addDocument(std::shared_ptr<Document> document);
    virtual void removeDocument(Document* document);
    std::shared_ptr<Document> documentForUrl(const QString& path) const;
    bool hasEditedDocuments() const;

    // A new document of the type (the default type when empty) without a file; not added.
    virtual Expected<std::shared_ptr<Document>> makeUntitledDocument(const QString& typeName = {});
    // makeUntitledDocument of the default type, added, and shown when `display`.
    Expected<std::shared_ptr<Document>> openUntitledDocument(bool display);
    // A new document of the type, read from `path`, unedited; not added.
    virtual Expected<std::shared_ptr<Document>> makeDocumentWithContentsOfUrl(
        const QString& path, const QString& typeName);
    // The open document of that file (alreadyOpen true), or a new one that is added and noted as
    // recent. `display` makes and shows its windows. The document reads through readFromUrlInBackground:
    // `completion` runs before this returns when the reading ends at once; otherwise the document is added (and
    // shown) while it reads, and `completion` runs when the reading ends, after a failed one has closed it.
    virtual void openDocument(const QString& path, bool display, OpenCompletion completion);
    // As openDocument, but reads `contentsPath` (an autosaved copy, say) as the document of `path`, which
    // may be empty for an untitled one; contents from elsewhere leave the document edited.
    virtual void reopenDocument(
        const QString& path, const QString& contentsPath, bool display, OpenCompletion completion);

    // Why a document of that type cannot be shown in a window of its own here, or nothing when it can. A document
    // that would have no window is not opened for display: the application never runs without one.
    virtual std::optional<Error> refusalToDisplay(const QString& typeName, const QString& path) const
    {
        (void)typeName;
        (void)path;
        return std::nullopt;
    }

    // Asked of each document opened from `path` before it reads, so that it can take its package's lock (or be made
    // read-only); an error (a cancel) ends the opening. The base claims nothing.
    virtual std::optional<Error> claimPackage(Document& document, const QString& path, const QString& typeName)
    {
        (void)document;
        (void)path;
        (void)typeName;
        return std::nullopt;
    }
    // A new untitled document with a copy of the contents at `path` (kept in a temporary folder), named
    // `displayName` followed by " copy"; added and edited. The original is not touched.
    virtual Expected<std::shared_ptr<Document>> duplicateDocument(const QString& path, const QString& displayName);
    // The same with the contents copied on a worker: `completion` gets the copy (added, its reading begun) or why
    // there is none, in a later turn of the main loop (at once only when it fails before copying).
    using DuplicateCompletion = std::function<void(const Expected<std::shared_ptr<Document>>& copy)>;
    void duplicateDocumentInBackground(const QString& path, const QString& displayName, DuplicateCompletion completion);

    // Most recent first, at most maximumRecentDocumentCount, without entries whose file is gone.
    QStringList recentDocumentUrls() const;
    void noteNewRecentDocumentUrl(const QString& path);
    void clearRecentDocuments();
    int maximumRecentDocumentCount() const { return m_maximumRecentDocumentCount; }
    void setMaximumRecentDocumentCount(int count);

    // Asks each open document in turn whether it can close and closes it; stops at the first that
    // refuses. `completion` learns whether every document closed.
    void closeAllDocuments(std::function<void(bool allClosed)> completion = {});

signals:
    void documentsChanged();
    void recentDocumentsChanged();

private:
    void openContents(const QString& path, const QString& contentsPath, bool display, const OpenCompletion& completion);
    // The checks of makeDocumentWithContentsOfUrl and the new document, not read yet.
    Expected<std::shared_ptr<Document>> makeDocumentToRead(const QString& path, const QString& typeName);
    // The document of a copy at `copy` (in the scratch `folder`, removed when it fails), its reading begun.
    Expected<std::shared_ptr<Document>> readDuplicate(
        const QString& copy, const QString& folder, const QString& typeName, const QString& displayName);
    struct Opening {
        QString path;
        QString contentsPath; // absolute
        bool ownContents = true;
        bool display = false;
        OpenCompletion completion;
    };
    // After the document's reading ended; `added` when it was added (and shown) while it read.
    void endOpening(
        std::shared_ptr<Document> document, const Opening& opening, bool added, const std::optional<Error>& error);
    void closeNext(std::vector<std::weak_ptr<Document>> remaining, std::function<void(bool)> completion);

    std::vector<DocumentType> m_types;
    QString m_defaultType;
    std::vector<std::shared_ptr<Document>> m_documents;
    int m_maximumRecentDocumentCount = defaultMaximumRecentDocumentCount;
};
