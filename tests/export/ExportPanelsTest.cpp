/*
 * These tests check what the export panels store, which file names they hand out and which folder
 * they open in, without a user at the screen. The fixture swaps in preferences of its own and a
 * responder that answers questions, so a test sets a preference or an answer, works the controls
 * and then reads back preferences, recorded questions or returned paths. The option tests go
 * through apply(), which can refuse. The naming tests compare paths returned for a folder on disk,
 * and the last test follows the remembered folder from panel to panel.
 */
#include "export/VideoExportFormat.h"
#include "export/ui/ExportPanels.h"
#include "platform/UserDefaults.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/ui/CallbackPopUpButton.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "widgets/ExportFolder.h"
#include "widgets/SkinnedAlert.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Gives each test a defaults file in its own temporary folder and answers alerts by button title.
// The folder is declared first and so destroyed last, after the fixture has let go of the defaults
// stored in it.
struct ExportPanelsTest : ::testing::Test {
    QTemporaryDir root;
    std::shared_ptr<UserDefaults> defaults;
    // Texts of the alerts shown so far, in order; tests count them to prove that a question was or
    // wasn't asked.
    QStringList questions;
    // Title of the button to press. It is looked up when the press happens, so a test can change
    // it between two calls of apply().
    QString answer = QStringLiteral("No");

    void SetUp() override
    {
        // The replacement has to be in place before registerDefaults() and before a test touches a
        // preference, or the standard defaults would be used instead.
        defaults = std::make_shared<UserDefaults>(root.filePath(QStringLiteral("Quorlane.defaults")));
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            questions << alert.text();
            failIfLeftOpen(alert);
            // The press is queued for the event loop instead of made inside the responder. With
            // the alert as context object, it is dropped if the alert is destroyed first.
            QTimer::singleShot(0, &alert, [this, &alert] {
                const auto buttons = alert.alertButtons();
                for (int i = 0; i < buttons.size(); ++i)
                    if (buttons[i]->text() == answer)
                        return alert.pressButton(i);
                // No button carries the wanted title: the first one is pressed, so the alert still
                // closes.
                alert.pressButton(0);
            });
        });
    }
    void TearDown() override
    {
        // The responder captures this fixture, so it must be gone before the fixture is.
        SkinnedAlert::setTestResponder({});
        UserDefaults::setStandardForTesting(nullptr);
    }
};

TEST_F(ExportPanelsTest, QualityPopUpSwitchesTheDrawableOptionsAndStoresThemEvenWhileDisabled)
{
    Preferences::set("exportQuality", "HD 1080");
    ExportOptionsAccessory accessory(true, { 6000 });
    const int formats = int(VideoExportFormats::all().size());
    // The popup lists the formats in order and then "Custom", whose index therefore equals the
    // number of formats.
    ASSERT_EQ(accessory.quality->count(), formats + 1);
    EXPECT_EQ(accessory.quality->itemText(formats), "Custom");
    EXPECT_EQ(accessory.quality->currentText(), "HD 1080");
    EXPECT_TRUE(accessory.overlay->isEnabled());
    EXPECT_TRUE(accessory.drawings->isEnabled());
    // Index 0 is pass-through: overlay and drawings can't be chosen with it, while audio still
    // can.
    accessory.quality->setCurrentIndex(0);
    EXPECT_FALSE(accessory.overlay->isEnabled());
    EXPECT_FALSE(accessory.drawings->isEnabled());
    EXPECT_TRUE(accessory.audio->isEnabled());
    accessory.overlay->setChecked(false);
    accessory.drawings->setChecked(false);
    accessory.audio->setChecked(false);
    // One source: no question for pass-through.
    EXPECT_TRUE(accessory.apply());
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(Preferences::get("exportQuality", {}).toString(), VideoExportFormats::all().front()->localizedName);
    // The fallback is the opposite of the expected value here and below, so a setting that was not
    // stored would fail the check.
    EXPECT_FALSE(Preferences::getBool("exportWithOverlay", true));
    EXPECT_FALSE(Preferences::getBool("exportWithDrawings", true));
    EXPECT_FALSE(Preferences::getBool("exportWithAudio", true));
    // An ordinary format and the last item, "Custom", both bring the two options back.
    for (int index : { 3, formats }) {
        accessory.quality->setCurrentIndex(index);
        EXPECT_TRUE(accessory.overlay->isEnabled()) << index;
        EXPECT_TRUE(accessory.drawings->isEnabled()) << index;
    }

    // A title of another language matches nothing: the first item.
    Preferences::set("exportQuality", "Sehr hoch");
    ExportOptionsAccessory other(true, {});
    EXPECT_EQ(other.quality->currentIndex(), 0);
    EXPECT_FALSE(other.overlay->isEnabled());
    // Without highlights there is nothing to draw on, whatever the quality.
    ExportOptionsAccessory mainVideo(false, {});
    mainVideo.quality->setCurrentIndex(4);
    EXPECT_FALSE(mainVideo.overlay->isEnabled());
    EXPECT_FALSE(mainVideo.drawings->isEnabled());
}

// The drawings option shows its setting, and applying the panel stores what it shows.
TEST_F(ExportPanelsTest, DrawingsOptionShowsAndStoresItsSetting)
{
    for (const bool stored : { true, false }) {
        Preferences::set("exportWithDrawings", stored);
        ExportOptionsAccessory accessory(true, { 6000 });
        EXPECT_EQ(accessory.drawings->isChecked(), stored);
        accessory.drawings->setChecked(!stored);
        EXPECT_TRUE(accessory.apply());
        EXPECT_EQ(Preferences::getBool("exportWithDrawings", stored), !stored);
    }
}

// The quality is stored before the question is asked, the other options after a "Yes". A "No"
// makes apply() return false with the audio setting still true, although its box is already
// unchecked.
TEST_F(ExportPanelsTest, PassThroughOverTwoSourcesAsksAndNoKeepsOnlyTheQuality)
{
    Preferences::set("exportWithAudio", true);
    ExportOptionsAccessory accessory(true, { 6000, 6001 });
    accessory.quality->setCurrentIndex(0);
    accessory.audio->setChecked(false);
    EXPECT_FALSE(accessory.apply());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith("Exporting video from multiple sources using passthrough"));
    EXPECT_EQ(Preferences::get("exportQuality", {}).toString(), VideoExportFormats::all().front()->localizedName);
    EXPECT_TRUE(Preferences::getBool("exportWithAudio", false));
    answer = "Yes";
    EXPECT_TRUE(accessory.apply());
    EXPECT_FALSE(Preferences::getBool("exportWithAudio", true));
    // Any other quality asks nothing.
    accessory.quality->setCurrentIndex(4);
    EXPECT_TRUE(accessory.apply());
    // One question for the "No" and one for the "Yes"; the third apply() added none.
    EXPECT_EQ(questions.size(), 2);
}

TEST_F(ExportPanelsTest, PartFilesAreNumberedStayInTheFolderAndNeverReplaceAFile)
{
    auto row = std::make_shared<Row>("Attack", Qt::red);
    auto odd = std::make_shared<Row>("a/../b", Qt::blue);
    std::vector<std::shared_ptr<HighlightProtocol>> highlights;
    // Twelve clips of one row, at 0 to 5 s, 10 to 15 s and so on, enough to reach two-digit
    // numbers.
    for (int i = 0; i < 12; ++i)
        highlights.push_back(row->addHighlight(std::make_shared<Highlight>(row, i * 10.0, i * 10.0 + 5)));
    highlights.push_back(odd->addHighlight(std::make_shared<Highlight>(odd, 1, 2)));
    const QString folder = root.filePath("parts");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Taken already: a file of the user's that must keep its content.
    QFile existing(QDir(folder).filePath("002. 2. Attack.mov"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();

    const std::vector<QString> files = ExportPanels::partFiles(highlights, folder);
    ASSERT_EQ(files.size(), 13u);
    // The first number is the place in the exported list, padded to three digits; the second is
    // the highlight's number within its row. The thirteenth file, the first of the other row, thus
    // starts "013. 1.".
    EXPECT_EQ(QFileInfo(files[0]).fileName(), "001. 1. Attack.mov");
    EXPECT_EQ(QFileInfo(files[1]).fileName(), "002. 2. Attack-1.mov");
    EXPECT_EQ(QFileInfo(files[11]).fileName(), "012. 12. Attack.mov");
    for (const QString& file : files)
        EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(folder).absoluteFilePath()) << file.toStdString();
    // Slashes in a row's name become dashes, so "a/../b" can't lead out of the folder.
    EXPECT_EQ(QFileInfo(files[12]).fileName(), "013. 1. a-..-b.mov");
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "keep me");

    // Two highlights of one name in one list get two files.
    auto twins = std::make_shared<Row>("Twins", Qt::green);
    auto first = twins->addHighlight(std::make_shared<Highlight>(twins, 0, 1));
    // Neither file exists on disk yet, so names given earlier in the same call must count as taken
    // too.
    const auto same = ExportPanels::partFiles({ first, first }, folder);
    EXPECT_NE(same[0], same[1]);
    EXPECT_EQ(ExportPanels::safeFileName(".."), "export");
    // Besides the slashes turned into dashes, the leading dots go; a name of nothing but dots, as
    // above, falls back to "export".
    EXPECT_EQ(ExportPanels::safeFileName("../../etc/passwd"), "-..-etc-passwd");
}

TEST_F(ExportPanelsTest, RowFilesSkipEmptyRowsAndKeepRowsOfOneNameApart)
{
    auto attack = std::make_shared<Row>("Attack", Qt::red);
    auto empty = std::make_shared<Row>("Empty", Qt::gray);
    auto again = std::make_shared<Row>("Attack", Qt::blue);
    attack->addHighlight(std::make_shared<Highlight>(attack, 0, 5));
    again->addHighlight(std::make_shared<Highlight>(again, 10, 15));
    const QString folder = root.filePath("rows");
    ASSERT_TRUE(QDir().mkpath(folder));

    const auto files = ExportPanels::rowFiles({ attack, empty, again }, folder);
    // The empty row yields no entry at all, so results are matched to rows by the pair's first
    // member and not by position.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].first, attack);
    EXPECT_EQ(files[1].first, again);
    EXPECT_EQ(QFileInfo(files[0].second).fileName(), "Attack.mov");
    EXPECT_EQ(QFileInfo(files[1].second).fileName(), "Attack-1.mov");
}

} // namespace

// Every export panel (movies, folders of parts, CSV, ZIP) opens where the last export went: a file's folder from a
// save panel, the folder itself from a folder panel; a folder gone since is not offered.
TEST_F(ExportPanelsTest, EachExportPanelOpensWhereTheLastExportWent)
{
    const QString first = root.filePath(QStringLiteral("First"));
    const QString second = root.filePath(QStringLiteral("Second"));
    ASSERT_TRUE(QDir().mkpath(first));
    ASSERT_TRUE(QDir().mkpath(second));
    const auto panel = [](QFileDialog::FileMode mode) {
        auto* made = new QFileDialog;
        // Qt's own dialog has child widgets, which the search for the name field below relies on.
        made->setOption(QFileDialog::DontUseNativeDialog);
        made->setFileMode(mode);
        made->setAcceptMode(mode == QFileDialog::Directory ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        if (mode == QFileDialog::Directory)
            made->setOption(QFileDialog::ShowDirsOnly); // as the folder panels of exports, which choose a folder
        ExportFolder::follow(made);
        return std::unique_ptr<QFileDialog>(made);
    };
    // Before any export the documents folder, wherever Quorlane was started from.
    const QString documents = QDir(Functions::userDocumentsFolder()).absolutePath();
    const QString before = QDir::currentPath();
    // The working directory is moved to a folder that differs from the expected one, since a plain
    // QFileDialog would open there. It belongs to the whole process, so it is put back right after
    // the check.
    ASSERT_TRUE(QDir::setCurrent(first));
    EXPECT_EQ(panel(QFileDialog::AnyFile)->directory().absolutePath(), documents);
    QDir::setCurrent(before);
    // The whole path typed into the name field, as an analyst does: the panel's own folder stays where it was.
    auto save = panel(QFileDialog::AnyFile);
    auto* name = save->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QDir(first).filePath(QStringLiteral("Goals.csv")));
    // Emitting the signal stands in for the user's click; the panel is never shown and no file is
    // written.
    emit save->accepted();
    // The folder comes from the typed path: the panel's own directory is still the documents
    // folder.
    EXPECT_EQ(Preferences::getString(QString::fromLatin1(PreferenceIdentifier::Export::lastExportFolder), {}), first);
    auto folders = panel(QFileDialog::Directory);
    EXPECT_EQ(folders->directory().absolutePath(), first);
    folders->setDirectory(second);
    emit folders->accepted();
    EXPECT_EQ(Preferences::getString(QString::fromLatin1(PreferenceIdentifier::Export::lastExportFolder), {}), second);
    EXPECT_EQ(panel(QFileDialog::AnyFile)->directory().absolutePath(), second);

    // The remembered folder disappears, so the next panel falls back to documents, not to the
    // earlier export folder, which still exists.
    ASSERT_TRUE(QDir(second).removeRecursively());
    EXPECT_EQ(panel(QFileDialog::AnyFile)->directory().absolutePath(), documents);
}
