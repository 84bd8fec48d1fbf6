#include "tests/app/PanelFolderSupport.h"

#include "services/Functions.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>

#include <gtest/gtest.h>

namespace {

QFileDialog* visiblePanel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// What the panel chooses in `kindFolder`: the folder itself when it shows only folders, a package when it shows
// files too, a new file when it saves, else an existing file.
QString chosenIn(const QFileDialog& panel, const QString& kindFolder)
{
    if (panel.fileMode() == QFileDialog::Directory) {
        if (panel.testOption(QFileDialog::ShowDirsOnly))
            return kindFolder;
        const QString package = kindFolder + "/chosen.Qorlproject";
        EXPECT_TRUE(QDir().mkpath(package));
        return package;
    }
    if (panel.acceptMode() == QFileDialog::AcceptSave)
        return kindFolder + "/saved";
    QFile file(kindFolder + "/chosen.txt");
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return file.fileName();
}

} // namespace

void expectPanelsFollowTheirKind(const QDir& folder, const std::vector<PanelOfKind>& panels)
{
    const QString documents = QDir(Functions::userDocumentsFolder()).absolutePath();
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    for (bool again : { false, true }) {
        for (const auto& [kind, open] : panels) {
            SCOPED_TRACE(std::string(kind) + (again ? " again" : " first"));
            const QString kindFolder = folder.filePath(QString::fromLatin1(kind));
            // A panel that sets no folder of its own opens where the last one was: here, not in a kind's folder.
            QFileDialog().setDirectory(folder.path());
            open();
            QFileDialog* panel = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (panel = visiblePanel()); }));
            if (again) {
                EXPECT_EQ(panel->directory().absolutePath().toStdString(), kindFolder.toStdString());
                panel->reject();
            } else {
                if (!QDir(kindFolder).exists()) {
                    EXPECT_EQ(panel->directory().absolutePath().toStdString(), documents.toStdString());
                }
                ASSERT_TRUE(QDir().mkpath(kindFolder));
                panel->selectFile(chosenIn(*panel, kindFolder));
                static_cast<QDialog*>(panel)->accept(); // as its Open button does
            }
            ASSERT_TRUE(waitUntil([&] { return !visiblePanel(); }));
            spinEventLoop(20);
        }
    }
    QDir::setCurrent(before);
}
