#pragma once

#include "platform/NotificationCenter.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class UndoManager;

// Base of the application's documents: the file it stands for, its undo manager and its
// edited state. The edited state follows a change count: a change done (including every new
// step on the undo manager) counts up, an undo counts down, a redo up again, and a save
// (changeCleared) makes the current count the saved one. The document is edited whenever the
// count differs from the saved one, or when the saved state can no longer be reached by undo
// and redo (it was undone and then replaced by a new change).
class Document : public QObject {
    Q_OBJECT
public:
    enum class ChangeType { changeDone, changeUndone, changeRedone, changeCleared };

    explicit Document(QObject* parent = nullptr);
    ~Document() override;

    // Owned by the document; lives as long as it does.
    UndoManager* undoManager() const { return m_undoManager.get(); }

    virtual void updateChangeCount(ChangeType change);
    bool isDocumentEdited() const;

    // Absolute path of the document's file, empty while it has none.
    QString fileUrl() const { return m_fileUrl; }
    void setFileUrl(const QString& path);
    QString fileType() const { return m_fileType; }
    void setFileType(const QString& type) { m_fileType = type; }

    // The file's base name, or "Untitled" while there is no file.
    virtual QString displayName() const;

signals:
    void documentEditedChanged(bool edited);
    void fileUrlChanged(const QString& path);

private:
    std::unique_ptr<UndoManager> m_undoManager;
    std::vector<ObserverToken> m_observers;
    long long m_changeCount = 0;
    std::optional<long long> m_savedChangeCount = 0; // none: the saved state is out of reach
    QString m_fileUrl;
    QString m_fileType;
};
