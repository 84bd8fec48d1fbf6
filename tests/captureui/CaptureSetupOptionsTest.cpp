/*
 * Checks the option menus of the capture setup window: what they list, how a choice travels from a
 * menu to the camera or to the preset's record and on to the database, and how stored values
 * select their items again. The usual road is to make a preset with the fixture, show it, set a
 * menu by title and then call that menu's handler. Output format and codec belong to the camera
 * connection, while the remote live choices belong to the preset's record. Saving is delayed, so
 * tests that look for a save wait until the database's save count has risen.
 */
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "capture/ui/CapturePresetSelectionView.h"
#include "tests/captureui/CaptureSetupFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

using CaptureSetupOptions = CaptureSetupFixture;

QStringList titles(const QComboBox* popUp)
{
    QStringList result;
    for (int index = 0; index < popUp->count(); ++index)
        result << popUp->itemText(index);
    return result;
}

// Qt emits activated for a user's choice but not for setCurrentIndex, so callers run the menu's
// handler themselves afterwards. The fixture has a choose of its own for presets, which hides this
// one inside a test body; hence the leading :: at the calls.
void choose(QComboBox* popUp, const QString& title)
{
    const int index = popUp->findText(title);
    // ASSERT_GE returns from this void helper alone: with a title the menu lacks, the test is
    // marked failed, the selection stays as it was and the caller goes on.
    ASSERT_GE(index, 0) << title.toStdString();
    popUp->setCurrentIndex(index);
}

} // namespace

TEST_F(CaptureSetupOptions, menusListTheFormatsAndCodecsWithTheirTags)
{
    QStringList formats;
    for (const auto& format : OutputFormats::all())
        formats << format->localizedName();
    EXPECT_TRUE(formats.contains(QStringLiteral("HD 720 - 1280x720")));
    EXPECT_EQ(titles(setup->outputFormat), formats);
    EXPECT_EQ(titles(setup->outputCodec), (QStringList { "H.264/AVC", "H.265/HEVC" }));
    EXPECT_EQ(titles(setup->remoteLiveOutput), QStringList({ "Disabled", "Same as input" }) + formats);
    // The two special entries stand before the formats but carry data that is no place in the
    // format list, -1 and 1000000, so the first format, third in the menu, still has 0.
    EXPECT_EQ(setup->remoteLiveOutput->itemData(0).toInt(), -1);
    EXPECT_EQ(setup->remoteLiveOutput->itemData(1).toInt(), 1000000);
    EXPECT_EQ(setup->remoteLiveOutput->itemData(2).toInt(), 0);
    EXPECT_EQ(titles(setup->remoteLiveCodec), (QStringList { "Same as input", "H.264/AVC", "H.265/HEVC" }));
    EXPECT_EQ(setup->remoteLiveCodec->itemData(0).toInt(), 1000000);
}

// The output choice lives in the connection and reaches the store inside the preset's archive.
TEST_F(CaptureSetupOptions, outputFormatChosenByTitleIsArchivedWithThePreset)
{
    // The camera is attached but left out of the preset at first, so its own format can be read
    // before the button's handler adds it.
    auto camera = attach(QStringLiteral("Tribune"), QStringLiteral("testsrc2=size=320x240:rate=30"));
    auto match = makePreset(QStringLiteral("Match"), {});
    choose(match);
    outline->selectItem(camera->uniqueID);
    EXPECT_EQ(setup->mainTabView->currentIndex(), CaptureDeviceSelectionMainViewController::sourceTab);
    EXPECT_EQ(setup->currentConnection.lock(), camera);
    EXPECT_EQ(setup->outputFormat->currentText(), QStringLiteral("HD 720 - 1280x720"));
    setup->addToPresetClicked(1);
    ASSERT_EQ(match->cameraConnections.size(), 1u);

    // The last format of the list is taken because the change shows only if the new format differs
    // from the HD 720 the camera began with.
    const auto fullHD = OutputFormats::all().back();
    ::choose(setup->outputFormat, fullHD->localizedName());
    setup->outputFormatChosen();
    EXPECT_EQ(camera->selectedOutputFormat(), fullHD);
    // Looks the preset up by uuid among those read back from the store instead of trusting the
    // object in hand. A preset that is not found, or does not hold exactly one camera, gives a
    // null string, so the comparison fails without indexing an empty list.
    const auto storedFormat = [&] {
        for (const auto& preset : CapturePresetSources::all()) {
            if (preset->record.uuid == match->record.uuid && preset->cameraConnections.size() == 1)
                return preset->cameraConnections[0]->selectedOutputFormat()->name;
        }
        return QString();
    };
    EXPECT_EQ(storedFormat(), fullHD->name);

    ::choose(setup->outputCodec, QStringLiteral("H.265/HEVC"));
    setup->outputCodecChosen();
    EXPECT_EQ(camera->selectedOutputCodec()->name, QStringLiteral("H.265/HEVC"));

    // A title that names no format keeps the connection's own, and the preset is still saved.
    ASSERT_TRUE(waitUntil([&] { return !database->hasChanges(); }));
    // Counted only once no change is pending; otherwise the delayed save of the codec choice above
    // could pass for the save expected below.
    const int saves = database->saveCount();
    // Added to the widget alone, so the menu offers a title that OutputFormats does not have.
    setup->outputFormat->addItem(QStringLiteral("Giant - 9999x9999"));
    ::choose(setup->outputFormat, QStringLiteral("Giant - 9999x9999"));
    setup->outputFormatChosen();
    EXPECT_EQ(camera->selectedOutputFormat(), fullHD);
    EXPECT_TRUE(waitUntil([&] { return database->saveCount() > saves; }));
}

TEST_F(CaptureSetupOptions, remotePopUpsFollowTheirBoxAndKeepTheirValues)
{
    auto match = makePreset(QStringLiteral("Match"), {});
    choose(match);
    EXPECT_EQ(setup->mainTabView->currentIndex(), CaptureDeviceSelectionMainViewController::presetTab);
    EXPECT_FALSE(setup->startRemoteServer->isChecked());
    EXPECT_FALSE(setup->remoteLiveOutput->isEnabled());

    // click() toggles the box and emits its signals, so here the connected handler does the work
    // and no handler has to be called by hand.
    setup->startRemoteServer->click();
    EXPECT_TRUE(match->record.startRemoteServer);
    EXPECT_TRUE(setup->remoteLiveOutput->isEnabled());
    EXPECT_TRUE(setup->remoteLiveCodec->isEnabled());
    ::choose(setup->remoteLiveOutput, QStringLiteral("Disabled"));
    setup->remoteLiveOutputChosen();
    EXPECT_EQ(match->record.remoteLiveOutput, QStringLiteral("-1"));
    ::choose(setup->remoteLiveCodec, QStringLiteral("H.265/HEVC"));
    setup->remoteLiveCodecChosen();
    EXPECT_EQ(match->record.remoteLiveCodec, QStringLiteral("H.265/HEVC"));

    // Switching the server off disables both menus but clears neither the record nor the
    // selection: -1 and Disabled are still there for the next time it is switched on.
    setup->startRemoteServer->click();
    EXPECT_FALSE(match->record.startRemoteServer);
    EXPECT_FALSE(setup->remoteLiveOutput->isEnabled());
    EXPECT_FALSE(setup->remoteLiveCodec->isEnabled());
    EXPECT_EQ(match->record.remoteLiveOutput, QStringLiteral("-1"));
    EXPECT_EQ(setup->remoteLiveOutput->currentText(), QStringLiteral("Disabled"));
    setup->startWebHook->click();
    EXPECT_TRUE(match->record.startWebHook);

    ::choose(setup->remoteLiveOutput, QStringLiteral("Same as input"));
    // Both menus are disabled at this point, which does not stop a handler called directly from
    // writing the record. Same as input is stored as the text [SAME], not as the number in the
    // item's data.
    setup->remoteLiveOutputChosen();
    EXPECT_EQ(match->record.remoteLiveOutput, QStringLiteral("[SAME]"));
    ::choose(setup->remoteLiveCodec, QStringLiteral("Same as input"));
    setup->remoteLiveCodecChosen();
    EXPECT_EQ(match->record.remoteLiveCodec, QStringLiteral("[SAME]"));
}

TEST_F(CaptureSetupOptions, storedValuesSelectTheirItemsWhenThePresetIsShown)
{
    auto empty = makePreset(QStringLiteral("Old"), {});
    // An emptied value stands for a preset that stores no choice. Both menus must then fall back
    // to Same as input instead of keeping what was selected before.
    empty->record.remoteLiveOutput.clear();
    empty->record.remoteLiveCodec.clear();
    auto titled = makePreset(QStringLiteral("Titled"), {});
    titled->record.startRemoteServer = true;
    titled->record.remoteLiveOutput = OutputFormats::all().front()->localizedName();
    titled->record.remoteLiveCodec = QStringLiteral("H.265/HEVC");
    auto disabled = makePreset(QStringLiteral("No live video"), {});
    disabled->record.remoteLiveOutput = QStringLiteral("-1");

    const struct {
        std::shared_ptr<CapturePresetSources> preset;
        QString output;
        QString codec;
        bool enabled;
    } cases[] = {
        { empty, "Same as input", "Same as input", false },
        { titled, OutputFormats::all().front()->localizedName(), "H.265/HEVC", true },
        { disabled, "Disabled", "Same as input", false },
    };
    // The rows share one set of menus, so their order matters: the third preset follows one that
    // selected H.265/HEVC and enabled the menus, and has to replace both with its own state.
    for (const auto& row : cases) {
        setup->showPreset(row.preset);
        SCOPED_TRACE(row.preset->record.name.toStdString());
        EXPECT_EQ(setup->remoteLiveOutput->currentText(), row.output);
        EXPECT_EQ(setup->remoteLiveCodec->currentText(), row.codec);
        EXPECT_EQ(setup->remoteLiveOutput->isEnabled(), row.enabled);
        EXPECT_EQ(setup->presetName->text(), row.preset->record.name);
    }
}

TEST_F(CaptureSetupOptions, presetNamesAndTheNameField)
{
    auto match = makePreset(QStringLiteral("Match"), {});
    // No preset at all and the default preset give the same label, so the name field is what tells
    // them apart: enabled here, disabled once selectNoVideo has made the default preset current.
    setup->showPreset(nullptr);
    EXPECT_EQ(setup->presetName->text(), QStringLiteral("No preset"));
    EXPECT_TRUE(setup->presetView->name->isEnabled());
    outline->selectNoVideo();
    EXPECT_EQ(setup->mainTabView->currentIndex(), CaptureDeviceSelectionMainViewController::nothingChosenTab);
    EXPECT_EQ(outline->currentPreset, outline->defaultPreset);
    EXPECT_EQ(setup->presetName->text(), QStringLiteral("No preset"));
    EXPECT_FALSE(setup->presetView->name->isEnabled());

    choose(match);
    EXPECT_EQ(setup->presetView->name->text(), QStringLiteral("Match"));
    setup->presetView->name->setText(QStringLiteral("Cup final"));
    // setText emits neither returnPressed nor editingFinished; the Return key is what commits the
    // new name to the record and the label.
    QTest::keyClick(setup->presetView->name, Qt::Key_Return);
    EXPECT_EQ(match->record.name, QStringLiteral("Cup final"));
    EXPECT_EQ(setup->presetName->text(), QStringLiteral("Cup final"));
    bool stored = false;
    for (const auto& preset : CapturePresetSources::all())
        stored = stored || (preset->record.uuid == match->record.uuid && preset->record.name == "Cup final");
    EXPECT_TRUE(stored);
}

// Choosing the live output alone (nothing else changes afterwards) still reaches the file.
TEST_F(CaptureSetupOptions, liveOutputChosenAloneIsInTheDatabaseAfterTheDelayedSave)
{
    auto match = makePreset(QStringLiteral("Match"), {});
    choose(match);
    ASSERT_TRUE(waitUntil([&] { return !database->hasChanges(); }));
    // Taken with nothing pending, so a higher count can only come from the choice made below.
    const int saves = database->saveCount();
    const QString title = OutputFormats::all().front()->localizedName();
    ::choose(setup->remoteLiveOutput, title);
    setup->remoteLiveOutputChosen();
    ASSERT_TRUE(waitUntil([&] { return database->saveCount() > saves; }));

    // A second controller on the same folder reads what was written there, so a value held only in
    // the shared controller's memory would not be found.
    CoreDataController reader(documents.path(), saveDelayMs);
    const auto records = reader.fetch<CapturePreset>();
    ASSERT_TRUE(records);
    // Matched by uuid because the reader builds its own records; the preset's name or place in the
    // list proves nothing about identity.
    const auto found = std::find_if(records->begin(), records->end(),
        [&](const CapturePreset& record) { return record.uuid == match->record.uuid; });
    ASSERT_NE(found, records->end());
    EXPECT_EQ(found->remoteLiveOutput, title);
}
