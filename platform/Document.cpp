#include "platform/Document.h"

#include "platform/Localized.h"
#include "platform/UndoManager.h"

#include <QDir>
#include <QFileInfo>

Document::Document(QObject* parent)
    : QObject(parent)
    , m_undoManager(std::make_unique<UndoManager>())
{
    auto& center = NotificationCenter::defaultCenter();
    const auto delivery = NotificationCenter::Delivery::PostingThread;
    const UndoManager* manager = m_undoManager.get();
    m_observers.push_back(center.addObserver(UndoManager::didBeginChangeNotification, manager, delivery,
        [this](const Notification&) { updateChangeCount(ChangeType::changeDone); }));
    m_observers.push_back(center.addObserver(UndoManager::didUndoChangeNotification, manager, delivery,
        [this](const Notification&) { updateChangeCount(ChangeType::changeUndone); }));
    m_observers.push_back(center.addObserver(UndoManager::didRedoChangeNotification, manager, delivery,
        [this](const Notification&) { updateChangeCount(ChangeType::changeRedone); }));
}

Document::~Document()
{
    for (const auto& observer : m_observers)
        NotificationCenter::defaultCenter().removeObserver(observer);
}

void Document::updateChangeCount(ChangeType change)
{
    const bool wasEdited = isDocumentEdited();
    switch (change) {
    case ChangeType::changeDone:
        // Undo and redo count themselves; model code that reports its change from inside them
        // would otherwise count the same change twice.
        if (m_undoManager->isUndoing() || m_undoManager->isRedoing())
            return;
        // A new change below the saved point replaces the undone steps that led to it.
        if (m_savedChangeCount && m_changeCount < *m_savedChangeCount)
            m_savedChangeCount.reset();
        ++m_changeCount;
        break;
    case ChangeType::changeUndone:
        --m_changeCount;
        break;
    case ChangeType::changeRedone:
        ++m_changeCount;
        break;
    case ChangeType::changeCleared:
        m_changeCount = 0;
        m_savedChangeCount = 0;
        break;
    }
    const bool edited = isDocumentEdited();
    if (edited != wasEdited)
        emit documentEditedChanged(edited);
}

bool Document::isDocumentEdited() const
{
    return !m_savedChangeCount || m_changeCount != *m_savedChangeCount;
}

void Document::setFileUrl(const QString& path)
{
    const QString absolute = path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (absolute == m_fileUrl)
        return;
    m_fileUrl = absolute;
    emit fileUrlChanged(m_fileUrl);
}

QString Document::displayName() const
{
    if (m_fileUrl.isEmpty())
        return localized("Untitled", "Name of a document that has not been saved yet");
    return QFileInfo(m_fileUrl).completeBaseName();
}
