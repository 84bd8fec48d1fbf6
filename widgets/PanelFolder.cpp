/*
 * Opens file and folder panels that start in a useful folder and remember, under a preference key,
 * where the user last chose something. openChooser builds the panel, has follow set the folder and
 * watch for acceptance, and hands the chosen path to a callback; a cancelled panel stores nothing.
 */
#include "widgets/PanelFolder.h"

#include "services/Functions.h"
#include "services/Preferences.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace PanelFolder {

void follow(QFileDialog* panel, const QString& key, const QString& own)
{
    if (!panel)
        return;
    const QString last = Preferences::getString(key, QString());
    // The caller's own folder wins, then the remembered one, then the documents folder; a folder
    // that no longer exists is passed over.
    if (!own.isEmpty() && QFileInfo(own).isDir())
        panel->setDirectory(own);
    else
        panel->setDirectory(!last.isEmpty() && QFileInfo(last).isDir() ? last : Functions::userDocumentsFolder());
    QObject::connect(panel, &QFileDialog::accepted, panel, [panel, key] {
        const QStringList chosen = panel->selectedFiles();
        QString folder = panel->directory().absolutePath();
        // A folder panel that lists files too chooses packages: the next one opens beside them, not inside.
        const bool folderItself
            = panel->fileMode() == QFileDialog::Directory && panel->testOption(QFileDialog::ShowDirsOnly);
        // Choosing /a/b stores /a/b in a folders-only panel, otherwise /a. cleanPath drops a
        // trailing slash, without which /a/b/ would give /a/b.
        if (!chosen.isEmpty())
            folder
                = folderItself ? chosen.constFirst() : QFileInfo(QDir::cleanPath(chosen.constFirst())).absolutePath();
        if (QFileInfo(folder).isDir())
            Preferences::set(key, folder);
    });
}

void openChooser(QWidget* parent, const QObject* receiver, const QString& title, Choice choice, const QString& filter,
    const QString& objectName, const QString& key, const QString& own, std::function<void(const QString&)> chosen)
{
    auto* panel = new QFileDialog(parent, title, QString(), filter);
    panel->setObjectName(objectName);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    if (choice == Choice::folder) {
        panel->setFileMode(QFileDialog::Directory);
        panel->setOption(QFileDialog::ShowDirsOnly);
    } else {
        panel->setFileMode(QFileDialog::ExistingFile);
    }
    follow(panel, key, own);
    QObject::connect(panel, &QFileDialog::fileSelected, receiver, [chosen = std::move(chosen)](const QString& path) {
        if (!path.isEmpty())
            chosen(path);
    });
    // Returns at once; the result arrives later through the connections above.
    panel->open();
}

} // namespace PanelFolder
