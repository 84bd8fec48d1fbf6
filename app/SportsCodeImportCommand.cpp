/*
 * Converts a SportsCode package into a project or a stand-alone playlist, with all its dialogs.
 * `run` chains two non-blocking panels, one for the package and one for the target and video
 * quality, and then calls `convert`, which reads the package again, opens a progress window and
 * starts the conversion. The conversion reports back through callbacks that hold the window
 * weakly, since it may be gone before they arrive. The window's cancelCallback also marks a
 * running conversion: it is set once the conversion has started and cleared when it ends. One
 * file-wide pointer remembers the latest progress window.
 */
#include "app/SportsCodeImportCommand.h"

#include "app/ui/ConvertPackageWindowController.h"
#include "imports/SportsCodePackage.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectDocument.h"
#include "project/SportsCodeConversion.h"
#include "services/Functions.h"
#include "services/PanelFolderKeys.h"
#include "services/UserNotifications.h"
#include "widgets/DocumentCommands.h"
#include "widgets/PanelFolder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <memory>

namespace {

// Turns null by itself when the window is deleted, so progressWindow() never returns a dangling
// pointer. It follows only the newest conversion.
QPointer<ConvertPackageWindowController> sportsCodeProgressWindow;

QString sportsCodeText(const char* text)
{
    return localized(text, "import sportscode");
}

void sportsCodeAlert(const QString& message, AlertStyle style = AlertStyle::critical)
{
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, style);
}

void sportsCodeOpen(const QString& path)
{
    if (DocumentCommands* commands = DocumentCommands::shared())
        commands->openDocumentsAndShow({ path });
}

// `fraction` runs from 0 to 1. The bar counts in thousandths, cut to a whole number, and the text
// shows one decimal: 0.4567 sets the bar to 456 and the text to 45.7.
void sportsCodeShowProgress(ConvertPackageWindowController& window, float fraction)
{
    window.progress()->setValue(int(fraction * 1000));
    window.statusMessage()->setText(localized(
        "Converting package: %@%%", "import sportscode", QString::asprintf("%.1f", double(fraction) * 100.0)));
}

void sportsCodeFinished(ConvertPackageWindowController& window, bool standalone,
    const SportsCodeConversion::Outcome& outcome, const QString& packageName)
{
    window.openBtn()->setEnabled(true);
    // Copied out of `outcome`, because the button may be pressed long after this call and its
    // reference have ended.
    const QString result = outcome.result;
    window.openCallback = [result] { sportsCodeOpen(result); };
    // The conversion is over: the same button now only closes the window.
    window.cancelCallback = nullptr;
    // A project's end is also posted as a notification. The playlist's text instead depends on the
    // number of failures.
    if (!standalone) {
        window.cancelBtn()->setText(localized("Continue", "button"));
        window.conversionMessage()->setText(sportsCodeText("Done converting the package to a Qorl Project!"));
        window.statusMessage()->setText(sportsCodeText("Do you want to open the project or continue without opening?"));
        UserNotifications::post(localized("Finished conversion of %@)", "import sportscode banner", packageName));
        return;
    }
    window.cancelBtn()->setText(localized("Continue", "default continue button"));
    // Failures do not take the result away: with 3 of them the text says "Finished converting with
    // 3 errors." and the playlist can still be opened.
    window.conversionMessage()->setText(outcome.failures < 1
            ? sportsCodeText("Finished converting the database to a Qorl Standalone Playlist!")
            : localized("Finished converting with %@ errors.", "import sportscode", QString::number(outcome.failures)));
    window.statusMessage()->setText(
        sportsCodeText("Do you want to open the Standalone Playlist or continue without opening?"));
}

// The save panel with its video quality choice; `chosen` gets the target and the quality's index.
void sportsCodeSavePanel(
    const SportsCodePackage& package, bool standalone, std::function<void(const QString&, int)> chosen)
{
    const QString extension
        = QString::fromLatin1(standalone ? PlaylistDocument::packageExtension : ProjectDocument::packageExtension);
    // Lives on the heap and deletes itself on closing, since open() returns at once and this
    // function ends while the panel is still showing.
    auto* panel = new QFileDialog(QApplication::activeWindow(),
        standalone ? sportsCodeText("Choose the location to save the new Standalone Playlist.")
                   : sportsCodeText("Choose the location to save the new Project."));
    panel->setObjectName(QStringLiteral("sportsCodeSavePanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    PanelFolder::follow(panel, QString::fromLatin1(PanelFolderKeys::documents));
    panel->setDefaultSuffix(extension);
    panel->setNameFilter(QStringLiteral("*.") + extension);
    panel->selectFile(package.name);
    auto* quality = new QComboBox(panel);
    quality->setObjectName(QStringLiteral("videoQuality"));
    quality->addItems(SportsCodeConversion::qualityTitles());
    // Qt's own dialog, forced above, lays itself out in a grid, and the choice goes into a new row
    // below the last one. With another layout the row is left out, but the current quality index
    // is still passed on.
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) {
        const int row = grid->rowCount();
        auto* label = new QLabel(sportsCodeText("Video quality"), panel);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(quality, row, 1);
    }
    // `chosen` is moved into the handler because it has to live as long as the panel. A cancelled
    // panel calls nothing, so the import simply stops there.
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, quality, chosen = std::move(chosen)](int result) {
        const QStringList files = panel->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            chosen(files.front(), quality->currentIndex());
    });
    panel->open();
}

} // namespace

namespace SportsCodeImportCommand {

ConvertPackageWindowController* progressWindow()
{
    return sportsCodeProgressWindow.data();
}

// Returns as soon as the first panel is open; the later steps run from the panels' finished
// signals. `standalone` is carried through all of them and decides the texts, the extension and
// the kind of result.
void run(bool standalone)
{
    // The packages are folders: the panel chooses one as a whole.
    auto* panel = new QFileDialog(QApplication::activeWindow(),
        standalone ? sportsCodeText("Please select the SportsCode SCVideo, SCPkg or GBPkg database file to convert.")
                   : sportsCodeText("Please select the SportsCode SCVideo, SCPkg or GBPkg file to convert."));
    panel->setObjectName(QStringLiteral("sportsCodeOpenPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::Directory);
    panel->setNameFilter(QStringLiteral("*.SCVideo *.SCpkg *.GBpkg"));
    PanelFolder::follow(panel, QString::fromLatin1(PanelFolderKeys::imports));
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, standalone](int result) {
        const QStringList files = panel->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty())
            return;
        const QString package = files.front();
        // Read before the target is asked for, so an unreadable package is reported at once. The
        // save panel also needs the package's name for its proposal.
        auto read = SportsCodePackage::read(package);
        if (!read) {
            sportsCodeAlert(read.error());
            return;
        }
        // Captures the path rather than the package read here, because the panel outlives this
        // handler; `convert` reads the package anew.
        sportsCodeSavePanel(*read, standalone, [package, standalone](const QString& target, int quality) {
            convert(package, standalone, target, quality);
        });
    });
    panel->open();
}

// Depends on no panel: it takes plain values, completes the path and checks the quality index for
// the window's text itself.
void convert(const QString& package, bool standalone, const QString& target, int quality)
{
    auto read = SportsCodePackage::read(package);
    if (!read) {
        sportsCodeAlert(read.error());
        return;
    }
    QString path = QFileInfo(target).absoluteFilePath();
    const QString extension = QStringLiteral(".")
        + QString::fromLatin1(standalone ? PlaylistDocument::packageExtension : ProjectDocument::packageExtension);
    // The panel's default suffix does not cover other callers, so "Game" gets the extension here
    // and a path that already ends in it stays unchanged.
    if (!path.endsWith(extension))
        path += extension;
    // Copied now because `read` is moved into the conversion below, while the window's texts and
    // the final notification still need the name.
    const QString name = read->name;
    const QStringList titles = SportsCodeConversion::qualityTitles();
    // The window of a conversion before goes once it has closed.
    if (sportsCodeProgressWindow && !sportsCodeProgressWindow->window()->isVisible())
        sportsCodeProgressWindow->deleteLater();
    auto* window = new ConvertPackageWindowController(qApp);
    // Replaces the pointer even while an earlier window is still visible; that window stays open,
    // and its own callbacks keep serving it.
    sportsCodeProgressWindow = window;
    window->window()->setWindowTitle(localized("Converting %@", "import sportscode", name));
    window->packageName()->setText(name);
    // An index outside the list, such as the -1 of an empty combo box, only changes the text shown
    // here to HD720; the conversion gets `quality` as it came.
    window->conversionMessage()->setText(localized("Converting the package to %@", "import sportscode",
        quality >= 0 && quality < titles.size() ? titles[quality] : QStringLiteral("HD720")));
    sportsCodeShowProgress(*window, 0);
    window->showWindow();
    QPointer<ConvertPackageWindowController> guarded(window);
    auto conversion = SportsCodeConversion::start(std::move(*read), path,
        standalone ? SportsCodeConversion::Result::standalonePlaylist : SportsCodeConversion::Result::project, quality,
        window->window(),
        { [guarded](float fraction) {
             // Progress counts only while cancelCallback is set, so a late report cannot overwrite
             // the closing text of sportsCodeFinished.
             if (guarded && guarded->cancelCallback)
                 sportsCodeShowProgress(*guarded, fraction);
         },
            [guarded] {
                if (guarded)
                    guarded->conversionMessage()->setText(
                        sportsCodeText("Extracting the movie parts for the standalone playlist!"));
            } },
        [guarded, standalone, name](const SportsCodeConversion::Outcome& outcome) {
            // Three ways to end: a result turns the window into the open-or-continue question, an
            // error closes it and shows an alert, and no result without an error closes it
            // silently.
            if (outcome.made) {
                if (guarded)
                    sportsCodeFinished(*guarded, standalone, outcome, name);
                return;
            }
            if (guarded) {
                // Cleared before the window closes, so that nothing the closing sets off can
                // cancel a conversion that is already over.
                guarded->cancelCallback = nullptr;
                guarded->closeWindow();
            }
            if (outcome.error)
                sportsCodeAlert(*outcome.error);
        });
    // Can be set only now, as it needs the started conversion. The callback keeps its own copy of
    // `conversion`, which goes when the callback is cleared.
    window->cancelCallback = [conversion] { conversion->cancel(); };
}

} // namespace SportsCodeImportCommand
