/*
 * Treats a folder whose name ends in the panel's suffix as something to replace rather than to
 * enter. Entering such a folder and accepting with it selected both lead to choose(), which asks
 * first and only on a yes records the path and closes the panel. Everything else goes through the
 * file dialog's own accept().
 */
#include "app/ui/PackageSavePanel.h"

#include "platform/Localized.h"

#include <QFileInfo>
#include <QMessageBox>

PackageSavePanel::PackageSavePanel(const QString& message, const QString& extension)
    : QFileDialog(nullptr, message)
    , m_suffix(QLatin1Char('.') + extension)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setDefaultSuffix(extension);
    // A double click on a package, or a way back into one.
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
        if (isPackage(folder))
            choose(folder);
    });
}

void PackageSavePanel::accept()
{
    const QStringList files = selectedFiles();
    if (!files.isEmpty() && isPackage(files.constFirst())) {
        choose(files.constFirst());
        return;
    }
    QFileDialog::accept();
}

bool PackageSavePanel::isPackage(const QString& path) const
{
    return path.endsWith(m_suffix, Qt::CaseInsensitive) && QFileInfo(path).isDir();
}

void PackageSavePanel::choose(const QString& package)
{
    const QFileInfo chosen(package);
    setDirectory(chosen.absolutePath());
    selectFile(chosen.fileName());
    const auto answer = QMessageBox::warning(this, windowTitle(),
        localized("“%@” already exists. Do you want to replace it?", "save panel over an existing package",
            chosen.fileName()),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    m_chosen = chosen.absoluteFilePath();
    // done() and not accept(): the package is still selected, so accept() would come back here and
    // ask again.
    done(QDialog::Accepted);
}
