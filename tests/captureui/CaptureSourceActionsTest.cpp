#include "capture/CaptureDeviceRecords.h"
#include "capture/NetworkCameraConnection.h"
#include "platform/UsbDevices.h"
#include "services/CaptureDeviceNames.h"
#include "services/MemorySecretStore.h"
#include "services/SecretStore.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/captureui/CaptureSetupFixture.h"

#include <QCursor>
#include <QDir>
#include <QPointer>
#include <QStackedWidget>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

const QString actionsPattern = QStringLiteral("testsrc2=size=320x240:rate=30");

class CaptureSourceActions : public CaptureSetupFixture {
protected:
    void SetUp() override
    {
        SecretStore::setShared(std::make_unique<MemorySecretStore>());
        CaptureSetupFixture::SetUp();
    }
    void TearDown() override
    {
        CaptureSetupFixture::TearDown();
        UsbDevices::setSysfsRoot(QString());
        SecretStore::setShared(nullptr);
    }

    int rowOf(const std::optional<QString>& uniqueID) const
    {
        for (std::size_t index = 0; index < outline->dataSet().size(); ++index) {
            if (outline->dataSet()[index]->uniqueID() == uniqueID)
                return int(index);
        }
        return -1;
    }
    int selectedRow() const { return outline->outline->currentIndex().row(); }
    QString cellText(int row) const { return outline->model->item(row)->text(); }
    void pressOn(int row, Qt::Key key)
    {
        outline->outline->setCurrentIndex(outline->model->index(row, 0));
        QTest::keyClick(outline->outline, key);
    }
    // Edits the row's name in place as a double click does and ends the edit with Return.
    void editInPlace(int row, const QString& text)
    {
        outline->outline->setCurrentIndex(outline->model->index(row, 0));
        outline->outline->edit(outline->model->index(row, 0));
        auto* editor = openEditor();
        ASSERT_TRUE(editor) << "flags " << int(outline->model->flags(outline->model->index(row, 0)));
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits on its next turn and then closes the editor.
        QPointer<QLineEdit> open(editor);
        ASSERT_TRUE(waitUntil([&] { return !open || !open->isVisible(); }));
    }
    // The editor open in the outline (closed ones wait to be deleted).
    QLineEdit* openEditor() const
    {
        for (auto* editor : outline->outline->viewport()->findChildren<QLineEdit*>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }
    std::shared_ptr<NetworkCameraConnection> addNetworkCamera(const QString& name, const QString& url)
    {
        auto camera = std::make_shared<NetworkCameraConnection>(name, url, std::nullopt);
        outline->defaultPreset->addConnection(camera);
        outline->listNetwork();
        outline->reloadDataSet();
        return camera;
    }
    static std::size_t holding(const QString& uniqueID)
    {
        std::size_t count = 0;
        for (const auto& preset : CapturePresetSources::all()) {
            count += std::size_t(std::count_if(preset->cameraConnections.begin(), preset->cameraConnections.end(),
                [&](const auto& connection) { return connection->uniqueID == uniqueID; }));
        }
        return count;
    }
};

// One camera on a USB port of bus 2, as sysfs lists it.
void plugIntoPort(const QString& root, int port, const char* serial)
{
    const QString devices = root + QStringLiteral("/bus/usb/devices");
    QDir(devices).removeRecursively();
    const QString folder = devices + QStringLiteral("/2-%1").arg(port);
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::pair<const char*, QByteArray> attributes[] { { "idVendor", "046d" }, { "idProduct", "0825" },
        { "serial", serial }, { "busnum", "2" }, { "devpath", QByteArray::number(port) }, { "speed", "480" } };
    for (const auto& [file, value] : attributes) {
        QFile out(folder + QLatin1Char('/') + QLatin1String(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(value + '\n');
    }
}

} // namespace

TEST_F(CaptureSourceActions, anEmptiedOrPaddedNameStoresTheListedOrTrimmedName)
{
    auto camera = attach(QStringLiteral("Tribune"), actionsPattern);
    const int row = rowOf(camera->uniqueID);
    editInPlace(row, QString());
    EXPECT_EQ(cellText(row), QStringLiteral("Tribune"));
    EXPECT_EQ(CaptureDeviceRecords::storedName(camera->uniqueID), QStringLiteral("Tribune"));

    editInPlace(row, QStringLiteral("  Main stand\t"));
    EXPECT_EQ(cellText(row), QStringLiteral("Main stand"));
    EXPECT_EQ(CaptureDeviceRecords::storedName(camera->uniqueID), QStringLiteral("Main stand"));
    outline->model->item(row)->setText(QStringLiteral("\n"));
    EXPECT_EQ(cellText(row), QStringLiteral("Tribune"));
    EXPECT_EQ(database->fetch<CaptureDeviceNames>()->size(), 1u);

    // A preset's row renames the preset; emptied, it keeps its name.
    auto match = makePreset(QStringLiteral("Match"), {});
    choose(match);
    const int presetRow = rowOf(CaptureDeviceSelectionMenuViewController::identity(match->record.uuid));
    editInPlace(presetRow, QStringLiteral(" Cup final "));
    EXPECT_EQ(match->record.name, QStringLiteral("Cup final"));
    EXPECT_EQ(setup->presetName->text(), QStringLiteral("Cup final"));
    editInPlace(presetRow, QString());
    EXPECT_EQ(cellText(presetRow), QStringLiteral("Cup final"));
    EXPECT_EQ(match->record.name, QStringLiteral("Cup final"));
}

TEST_F(CaptureSourceActions, aRenamedCameraKeepsItsNameInAnotherPortByItsSerialNumber)
{
    QTemporaryDir sysfs;
    ASSERT_TRUE(sysfs.isValid());
    UsbDevices::setSysfsRoot(sysfs.path());
    const auto plugIn = [&](int port) {
        plugIntoPort(sysfs.path(), port, "CAM1");
        auto description = CaptureDeviceDiscovery::filterGraphCamera(QStringLiteral("Webcam"), actionsPattern, 320, 240, 30);
        description.uniqueID = QStringLiteral("0x02%1000000046d0825").arg(port);
        cameras = { description };
        outline->updateHardware();
    };
    plugIn(1);
    ASSERT_EQ(outline->hardware().size(), 1u);
    EXPECT_EQ(outline->hardware().front()->cameraConnection->uniqueID, QStringLiteral("CAM1"));
    outline->rename(rowOf(QStringLiteral("CAM1")), QStringLiteral("Left goal"));

    cameras.clear();
    outline->updateHardware();
    EXPECT_TRUE(outline->hardware().empty());
    plugIn(2);
    ASSERT_EQ(outline->hardware().size(), 1u);
    EXPECT_EQ(cellText(rowOf(QStringLiteral("CAM1"))), QStringLiteral("Left goal"));
    EXPECT_EQ(outline->defaultPreset->cameraConnections.size(), 1u);
    EXPECT_EQ(database->fetch<CaptureDeviceNames>()->size(), 1u);
}

TEST_F(CaptureSourceActions, aNetworkCameraInTwoPresetsGoesFromAllOfThemWithItsPassword)
{
    auto gantry = addNetworkCamera(QStringLiteral("Gantry"), QStringLiteral("rtsp://coach:s3cret@127.0.0.1:8554/gantry"));
    auto roof = addNetworkCamera(QStringLiteral("Roof"), QStringLiteral("rtsp://127.0.0.1:8554/roof"));
    auto home = makePreset(QStringLiteral("Home"), { gantry });
    auto away = makePreset(QStringLiteral("Away"), { gantry, roof });
    auto training = makePreset(QStringLiteral("Training"), { roof });
    outline->listNetwork();
    outline->reloadDataSet();
    // With a preset current the row shows the preset's copy; that copy must not come back either.
    choose(away);
    const QString key = NetworkCameraConnection::passwordKey(gantry->uniqueID);
    ASSERT_EQ(SecretStore::shared().readSecret(key), QStringLiteral("s3cret"));
    ASSERT_EQ(holding(gantry->uniqueID), 3u);

    QString answered = QStringLiteral("No");
    AlertAnswerer answerer([&](const QString&, const QStringList& buttons) { return int(buttons.indexOf(answered)); });
    pressOn(rowOf(gantry->uniqueID), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return answerer.shown == 1; }));
    spinEventLoop(50);
    EXPECT_EQ(holding(gantry->uniqueID), 3u);
    EXPECT_EQ(outline->network().size(), 2u);

    answered = QStringLiteral("Yes");
    pressOn(rowOf(gantry->uniqueID), Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([&] { return outline->network().size() == 1u; }));
    EXPECT_EQ(answerer.texts.last(),
        QStringLiteral("Are you sure you want to remove the network camera and remove it from all 2 presets? This can "
                       "not be undone!"));
    EXPECT_EQ(holding(gantry->uniqueID), 0u);
    EXPECT_EQ(storedSources(away->record.uuid), std::vector<QString> { roof->uniqueID });
    EXPECT_EQ(storedSources(training->record.uuid), std::vector<QString> { roof->uniqueID });
    EXPECT_EQ(storedSources(outline->defaultPreset->record.uuid), std::vector<QString> { roof->uniqueID });
    EXPECT_EQ(SecretStore::shared().readSecret(key), std::nullopt);
    EXPECT_EQ(rowOf(gantry->uniqueID), -1);
    EXPECT_EQ(storedSources(home->record.uuid), std::vector<QString> {});
    EXPECT_EQ(outline->currentPreset->record.uuid, away->record.uuid);
    EXPECT_EQ(outline->dataSet()[std::size_t(selectedRow())]->capturePreset, outline->currentPreset);
    // A later save of the presets in memory does not bring it back.
    outline->saveCurrentAndDefaultPreset();
    EXPECT_EQ(holding(gantry->uniqueID), 0u);

    // A camera no preset uses: the shorter question.
    auto spare = addNetworkCamera(QStringLiteral("Spare"), QStringLiteral("rtsp://127.0.0.1:8554/spare"));
    pressOn(rowOf(spare->uniqueID), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return rowOf(spare->uniqueID) == -1; }));
    EXPECT_EQ(answerer.texts.last(),
        QStringLiteral("Are you sure you want to remove the network camera? This can not be undone!"));
}

TEST_F(CaptureSourceActions, deleteOnNoPresetACameraOrNoVideoDoesNothing)
{
    auto camera = attach(QStringLiteral("Tribune"), actionsPattern);
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    const auto before = outline->dataSet().size();
    const int rows[] { rowOf(CaptureDeviceSelectionMenuViewController::identity(outline->defaultPreset->record.uuid)),
        rowOf(camera->uniqueID), 0 };
    for (const int row : rows) {
        SCOPED_TRACE(row);
        ASSERT_GE(row, 0);
        for (const Qt::Key key : { Qt::Key_Delete, Qt::Key_Backspace }) {
            pressOn(row, key);
            spinEventLoop(50);
            EXPECT_EQ(selectedRow(), row);
        }
    }
    EXPECT_EQ(answerer.shown, 0);
    EXPECT_EQ(outline->dataSet().size(), before);
    EXPECT_EQ(CapturePresetSources::all().size(), 1u);
    EXPECT_EQ(storedSources(outline->defaultPreset->record.uuid), std::vector<QString> { camera->uniqueID });
}

TEST_F(CaptureSourceActions, removingTheCurrentPresetMakesTheDefaultCurrentAndSelectsNoVideo)
{
    auto match = makePreset(QStringLiteral("Match"), {});
    auto derby = makePreset(QStringLiteral("Derby"), {});
    choose(match);
    AlertAnswerer answerer([](const QString&, const QStringList& buttons) { return int(buttons.indexOf("Yes")); });
    pressOn(rowOf(CaptureDeviceSelectionMenuViewController::identity(match->record.uuid)), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return CapturePresetSources::all().size() == 2u; }));
    EXPECT_EQ(answerer.texts, QStringList { QStringLiteral("Are you sure you want to remove the preset? This can not be undone!") });
    EXPECT_EQ(outline->currentPreset, outline->defaultPreset);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(setup->mainTabView->currentIndex(), CaptureDeviceSelectionMainViewController::nothingChosenTab);
    EXPECT_EQ(outline->presets().size(), 2u);

    // The setting still names the removed preset: the window opens on "No video" all the same.
    outline->reloadPresets();
    EXPECT_EQ(outline->currentPreset, outline->defaultPreset);
    EXPECT_EQ(outline->presets().back()->record.uuid, derby->record.uuid);
}

TEST_F(CaptureSourceActions, theAddButtonNeedsAMenu)
{
    EXPECT_FALSE(outline->addButton->isEnabled());
    QMenu menu;
    outline->setAddMenu(&menu);
    EXPECT_FALSE(outline->addButton->isEnabled());
    bool chosen = false;
    QObject::connect(menu.addAction(QStringLiteral("Add preset…")), &QAction::triggered, [&] { chosen = true; });
    outline->setAddMenu(&menu);
    ASSERT_TRUE(outline->addButton->isEnabled());
    QCursor::setPos(300, 300);
    outline->addButton->click();
    ASSERT_TRUE(waitUntil([&] { return menu.isVisible(); }));
    // Its first item under the pointer.
    const QRect first = menu.actionGeometry(menu.actions().front());
    EXPECT_TRUE(first.contains(menu.mapFromGlobal(QCursor::pos()))) << menu.pos().x() << "," << menu.pos().y();
    QTest::mouseClick(&menu, Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(waitUntil([&] { return chosen; }));
    outline->setAddMenu(nullptr);
}

// With QUORLANE_SCREENSHOT_DIR set (under a display): a renamed camera and a preset row being renamed.
TEST_F(CaptureSourceActions, screenshotOfTheRenamedRows)
{
    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "no QUORLANE_SCREENSHOT_DIR";
    auto camera = attach(QStringLiteral("Tribune"), actionsPattern);
    attach(QStringLiteral("Gantry"), QStringLiteral("testsrc=size=320x240:rate=30"));
    editInPlace(rowOf(camera->uniqueID), QStringLiteral("Main stand"));
    addNetworkCamera(QStringLiteral("Roof"), QStringLiteral("rtsp://127.0.0.1:8554/roof"));
    makePreset(QStringLiteral("Away"), {});
    auto match = makePreset(QStringLiteral("Match"), { camera });
    outline->listNetwork();
    outline->reloadDataSet();
    choose(match);
    const QModelIndex presetRow
        = outline->model->index(rowOf(CaptureDeviceSelectionMenuViewController::identity(match->record.uuid)), 0);
    outline->outline->edit(presetRow);
    auto* editor = openEditor();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("Cup fin"));
    spinEventLoop(500);
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath(QStringLiteral("capture-outline-rename.png"))));
}
