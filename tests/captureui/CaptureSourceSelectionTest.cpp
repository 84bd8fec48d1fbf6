/*
 * Checks which row the capture outline selects and what a selection does to the preferences, the
 * current preset, the form and the visible tab. A choice comes in through the view's current
 * index, selectItem(), choose() or chooseInitialSelection(), and the tests follow it from the
 * outline to the setup view beside it. The remembered ID, the current preset and two preference
 * keys are shared state that steers the next choice, so the tests reset what they depend on before
 * each step. Cameras are found by ID, but the connection shown for an ID depends on which preset
 * is current.
 */
#include "capture/ui/CaptureDeviceSelectionHardwareView.h"
#include "tests/captureui/CaptureSetupFixture.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

const QString selectionPattern = QStringLiteral("testsrc2=size=320x240:rate=30");

// The laptop's own camera sorts ahead of the plugged-in one, so the first row is never the answer by accident.
class CaptureSourceSelection : public CaptureSetupFixture {
protected:
    // The base fixture comes first because it provides the outline. The front camera is put in the
    // list before attach(), so that both cameras are listed by the time the rows are counted.
    void SetUp() override
    {
        CaptureSetupFixture::SetUp();
        // A camera ID left in the preferences could decide the opening selection in place of the
        // rule under test.
        Preferences::set(videoKey, QString());
        auto front = CaptureDeviceDiscovery::filterGraphCamera(QStringLiteral("Front camera"), selectionPattern, 320, 240, 30);
        // Set before the description goes into the list. The flag matters to the opening choice,
        // which passes over built-in cameras unless one is stored.
        front.builtIn = true;
        cameras.push_back(front);
        tribune = attach(QStringLiteral("Tribune"), QStringLiteral("testsrc=size=320x240:rate=30"));
        ASSERT_TRUE(tribune);
        ASSERT_EQ(outline->hardware().size(), 2u);
        builtIn = outline->hardware().front()->cameraConnection;
        ASSERT_EQ(outline->hardware().front()->name, QStringLiteral("Front camera"));
    }
    void TearDown() override
    {
        Preferences::set(videoKey, QString());
        CaptureSetupFixture::TearDown();
    }

    // Also the index into dataSet(), as view and data have the same rows in the same order. With
    // no current row it is -1, so a caller that uses it as an index needs a selection first.
    int selectedRow() const { return outline->outline->currentIndex().row(); }
    // The outline's row of the source or preset `id`, or -1.
    int rowOf(const std::optional<QString>& id) const
    {
        // Rows without an ID compare equal to nullopt, so a nullopt `id` finds the first of those
        // and not -1.
        for (std::size_t index = 0; index < outline->dataSet().size(); ++index) {
            if (outline->dataSet()[index]->uniqueID() == id)
                return int(index);
        }
        return -1;
    }
    // An unset key and an empty value both compare equal to an empty string here.
    QString setting(const QString& key) const { return Preferences::getString(key, {}); }
    static QString uuidOf(const std::shared_ptr<CapturePresetSources>& preset)
    {
        // The same text serves as the preset row's ID and as the value stored in the preferences,
        // so it can be compared with either.
        return CaptureDeviceSelectionMenuViewController::identity(preset->record.uuid);
    }

    const QString presetKey = QString::fromLatin1(PreferenceIdentifier::Capture::Preset::mostRecentUsedPreset);
    const QString videoKey = QString::fromLatin1(PreferenceIdentifier::Capture::Video::captureDeviceVideo);
    std::shared_ptr<HardwareCameraConnection> tribune;
    std::shared_ptr<CameraConnection> builtIn;
};

} // namespace

TEST_F(CaptureSourceSelection, theWindowOpensOnTheStoredPresetElseTheStoredCameraElseAnExternalCamera)
{
    auto match = makePreset(QStringLiteral("Match"), {});
    // Created and removed again to get a well-formed ID that belongs to no preset.
    auto gone = CapturePresetSources::create(QStringLiteral("Gone"));
    const QString goneID = uuidOf(gone);
    ASSERT_TRUE(database->remove(gone->record));
    struct Case {
        const char* what;
        QString preset;
        QString camera;
        QString chosen;
    };
    // builtIn is the telling value, as the fallback is tribune. Stored beside goneID it is
    // ignored, stored beside the default preset it is chosen, and stored beside "Match" it loses
    // to that preset.
    const Case cases[] {
        { "nothing stored", {}, {}, tribune->uniqueID },
        { "a deleted preset skips the stored camera", goneID, builtIn->uniqueID, tribune->uniqueID },
        { "the default preset takes the stored camera", uuidOf(outline->defaultPreset), builtIn->uniqueID,
            builtIn->uniqueID },
        { "nothing stored but a camera no longer listed", {}, QStringLiteral("unplugged"), tribune->uniqueID },
        { "a stored preset", uuidOf(match), builtIn->uniqueID, uuidOf(match) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Preferences::set(presetKey, c.preset);
        Preferences::set(videoKey, c.camera);
        // Several cases expect tribune, so an ID left from the case before would let a choice that
        // did nothing pass.
        outline->selectedUniqueID.reset();
        outline->chooseInitialSelection();
        EXPECT_EQ(outline->selectedUniqueID, c.chosen);
    }

    // Only built-in cameras: the choice stays as it was.
    cameras.erase(cameras.begin() + 1);
    // The erased entry was "Tribune", the second in the list; the rows have to be listed again
    // before the choice can see that it is gone.
    outline->listHardware();
    outline->reloadDataSet();
    Preferences::set(presetKey, QString());
    Preferences::set(videoKey, QString());
    outline->selectedUniqueID.reset();
    outline->chooseInitialSelection();
    // A built-in camera is not picked as a fallback, even when it is the one camera there.
    EXPECT_EQ(outline->selectedUniqueID, std::nullopt);
}

TEST_F(CaptureSourceSelection, openingShowsTheExternalCamerasForm)
{
    // A controller without the setup view around it reaches the same choice, so the rule does not
    // depend on the form.
    CaptureDeviceSelectionMenuViewController fresh;
    fresh.reloadPresets();
    fresh.chooseInitialSelection();
    EXPECT_EQ(fresh.selectedUniqueID, tribune->uniqueID);

    // Choosing first settles the remembered ID; the reload then brings the view and the form to
    // that row.
    outline->selectedUniqueID.reset();
    outline->chooseInitialSelection();
    outline->reloadDataSet();
    EXPECT_EQ(outline->dataSet()[std::size_t(selectedRow())]->uniqueID(), tribune->uniqueID);
    EXPECT_EQ(setup->mainTabView->currentIndex(), CaptureDeviceSelectionMainViewController::sourceTab);
    EXPECT_EQ(setup->currentConnection.lock(), tribune);
    EXPECT_EQ(setup->hardwareView->name->text(), QStringLiteral("Tribune"));
}

// What each kind of row writes to the settings and which preset it makes current.
TEST_F(CaptureSourceSelection, rowsWriteTheirChoiceAndNoneWritesNothing)
{
    auto match = makePreset(QStringLiteral("Match"), {});
    struct Case {
        const char* what;
        int row;
        QString preset; // the settings afterwards
        QString camera;
        // Null stands for a row that leaves the current preset as it was.
        std::shared_ptr<CapturePresetSources> current;
        int page;
    };
    // The row numbers are worked out once, before the loop, so no case may add or move a row. "No
    // video" has to stay last, because the checks after the loop read the state it leaves.
    const Case cases[] {
        { "a preset", rowOf(uuidOf(match)), uuidOf(match), {}, match, CaptureDeviceSelectionMainViewController::presetTab },
        { "No preset", rowOf(uuidOf(outline->defaultPreset)), uuidOf(outline->defaultPreset), {}, outline->defaultPreset,
            CaptureDeviceSelectionMainViewController::presetTab },
        { "a camera", rowOf(tribune->uniqueID), {}, tribune->uniqueID, nullptr,
            CaptureDeviceSelectionMainViewController::sourceTab },
        { "No video", 0, {}, {}, outline->defaultPreset, CaptureDeviceSelectionMainViewController::nothingChosenTab },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(c.row, 0);
        // Start from the other preset current, so that each row's own choice shows.
        outline->currentPreset = c.current == match ? outline->defaultPreset : match;
        // Needed for the camera row. Its `current` is null, so "Match" is made current above, and
        // "Match" is what must still be there afterwards.
        const auto before = outline->currentPreset;
        // Both keys are emptied, so a row that wrote to the wrong one, or to both, would show.
        Preferences::set(presetKey, QString());
        Preferences::set(videoKey, QString());
        // As a click does it.
        outline->outline->setCurrentIndex(outline->model->index(c.row, 0));
        EXPECT_EQ(setting(presetKey), c.preset);
        EXPECT_EQ(setting(videoKey), c.camera);
        EXPECT_EQ(outline->currentPreset, c.current ? c.current : before);
        EXPECT_EQ(setup->mainTabView->currentIndex(), c.page);
    }
    // "No video" leaves no source in the form and no preview running.
    EXPECT_EQ(setup->currentConnection.lock(), nullptr);
    EXPECT_TRUE(setup->previewConnections().empty());
    EXPECT_EQ(setup->presetName->text(), QStringLiteral("No preset"));
}

TEST_F(CaptureSourceSelection, aCameraShowsThePresetsOwnCopyWithTheLiveDeviceElseTheRegistryConnection)
{
    auto match = makePreset(QStringLiteral("Match"), { tribune });
    ASSERT_EQ(match->cameraConnections.size(), 1u);
    const auto copy = std::dynamic_pointer_cast<HardwareCameraConnection>(match->cameraConnections.front());
    ASSERT_TRUE(copy);
    // The preset holds an object of its own with the same ID, which is what lets the checks tell
    // the two connections apart.
    ASSERT_NE(copy, tribune);
    // Without a device of its own, the copy can get tribune's only through the selection below.
    copy->setCaptureDevice(nullptr);

    choose(match);
    outline->selectItem(tribune->uniqueID);
    EXPECT_EQ(setup->currentConnection.lock(), copy);
    EXPECT_EQ(copy->captureDevice(), tribune->captureDevice());
    EXPECT_EQ(copy->uniqueID, tribune->uniqueID);
    // A camera the preset does not hold shows its registry connection.
    outline->selectItem(builtIn->uniqueID);
    EXPECT_EQ(setup->currentConnection.lock(), builtIn);

    // This makes the default preset current again, so the same ID now leads to tribune itself and
    // no longer to the copy in "Match".
    outline->selectNoVideo();
    outline->selectItem(tribune->uniqueID);
    EXPECT_EQ(setup->currentConnection.lock(), tribune);
    EXPECT_EQ(setup->mainTabView->currentIndex(), CaptureDeviceSelectionMainViewController::sourceTab);
}

TEST_F(CaptureSourceSelection, anUnknownIDSelectsTheCurrentPresetElseNoVideo)
{
    auto match = makePreset(QStringLiteral("Match"), {});
    choose(match);
    outline->selectItem(QStringLiteral("no such source"));
    // The fallback lands on the current preset's row and remembers that preset's ID, not the
    // unknown one.
    EXPECT_EQ(outline->dataSet()[std::size_t(selectedRow())]->capturePreset, match);
    EXPECT_EQ(outline->selectedUniqueID, uuidOf(match));

    // A device name finds its row when the ID does not, and leaves the remembered ID alone.
    outline->selectItem(QStringLiteral("no such source"), QStringLiteral("Tribune"));
    EXPECT_EQ(setup->currentConnection.lock()->uniqueID, tribune->uniqueID);
    EXPECT_EQ(outline->selectedUniqueID, uuidOf(match));

    outline->selectNoVideo();
    outline->selectItem(QStringLiteral("no such source"));
    // The default preset is current here, yet the fallback is row 0, "No video", and not the "No
    // preset" row.
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(outline->selectedUniqueID, std::nullopt);
    EXPECT_EQ(outline->currentPreset, outline->defaultPreset);
    // After a reload the same row is chosen again.
    outline->selectItem(tribune->uniqueID);
    outline->reloadDataSet();
    EXPECT_EQ(outline->dataSet()[std::size_t(selectedRow())]->uniqueID(), tribune->uniqueID);
}

// Choosing rows in turn changes the outline's cells in place, never its layout (each new layout measured and
// painted every row again on the way to the tiles' pictures), while the cameras' marks follow the current preset
// and a renamed preset's row takes its new name when chosen.
TEST_F(CaptureSourceSelection, choosingRowsKeepsTheOutlinesLayoutWhileMarksAndNamesFollow)
{
    auto match = makePreset(QStringLiteral("Match"), { tribune });
    auto training = makePreset(QStringLiteral("Training"), {});
    // Both row numbers are taken once. They hold to the end because no row is added or removed
    // below, and "Youth" would sort after "Match" just as "Training" does.
    const int camera = rowOf(tribune->uniqueID);
    const int renamed = rowOf(uuidOf(training));
    ASSERT_GE(camera, 0);
    ASSERT_GE(renamed, 0);
    // The key identifies the icon's data, so equal keys mean that the same icon came back, not a
    // new one drawn alike.
    const auto mark = [&] { return outline->model->item(camera)->icon().cacheKey(); };
    int layouts = 0;
    // Connected after the presets exist, so the count covers just the choices that follow.
    QObject::connect(outline->model, &QAbstractItemModel::layoutChanged, [&] { ++layouts; });

    choose(match);
    const auto held = mark();
    choose(training);
    const auto notHeld = mark();
    EXPECT_NE(held, notHeld);
    choose(match);
    EXPECT_EQ(mark(), held);

    // The name is changed on the outline's own object, found by its UUID, and without a reload.
    // The cell can then take the new name only from the choice that follows.
    for (const auto& preset : outline->presets()) {
        if (preset->record.uuid == training->record.uuid)
            preset->record.name = QStringLiteral("Youth");
    }
    choose(training);
    EXPECT_EQ(outline->model->item(renamed)->text(), QStringLiteral("Youth"));
    EXPECT_EQ(mark(), notHeld);
    EXPECT_EQ(selectedRow(), renamed);
    EXPECT_EQ(layouts, 0);
}
