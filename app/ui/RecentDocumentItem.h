#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

// One tile of the splash window's recent documents: the document kind's icon, the document's name and the
// folder that holds it. Main thread only.
class RecentDocumentItem : public QWidget {
    Q_OBJECT
public:
    explicit RecentDocumentItem(QWidget* parent = nullptr);

    void configure(const QString& url);
    // Opens the document through the shared document controller and shows it.
    void open();

    const std::optional<QString>& url() const { return m_url; }
    QLabel* documentName() const { return m_documentName; }
    QLabel* documentPath() const { return m_documentPath; }
    QLabel* image() const { return m_image; }
    const QString& imageName() const { return m_imageName; }

    // The image of a document kind by the file's extension; the project's for any other.
    static QString imageNameForExtension(const QString& extension);
    // The name without its extension and one more trailing extension, if it has one.
    static QString displayName(const QString& url);
    // The folder that holds the document, the home folder written "~".
    static QString folderText(const QString& url);

private:
    QLabel* m_documentName = nullptr;
    QLabel* m_documentPath = nullptr;
    QLabel* m_image = nullptr;
    QString m_imageName;
    std::optional<QString> m_url;
};
