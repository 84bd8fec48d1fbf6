#include "capture/ui/CapturePresetSelectionView.h"
#include "platform/KeyedArchiver.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/captureui/CaptureSetupFixture.h"

#include <QLineEdit>
#include <QTest>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

using CapturePresetForm = CaptureSetupFixture;

// A source whose archive cannot be made: a preset holding it cannot be stored.
class UnarchivableConnection final : public CameraConnection {
public:
    QString keyedClassName() const override { return QStringLiteral("Quorlane.UnarchivableConnection"); }
    void encodeWithCoder(KeyedArchiver& coder) const override { coder.failWithError(QStringLiteral("not storable")); }
    void startCameraEngine(std::shared_ptr<CameraEngineDelegate>, Completion completion) override
    {
        if (completion)
            completion(QStringLiteral("no engine"));
    }
    int enabledAudioChannels() const override { return 0; }
    QSizeF inputSize() const override { return {}; }
};

std::optional<QString> storedName(const QUuid& uuid)
{
    for (const auto& preset : CapturePresetSources::all()) {
        if (preset->record.uuid == uuid)
            return preset->record.name;
    }
    return std::nullopt;
}

void type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

TEST_F(CapturePresetForm, withoutAPresetReturnChangesNothing)
{
    auto match = makePreset(QStringLiteral("Match"), {});
    choose(match);
    outline->outline->clearSelection();
    setup->presetView->clear();
    setup->presetView->name->setEnabled(true);
    type(setup->presetView->name, QStringLiteral("Final"));
    EXPECT_EQ(storedName(match->record.uuid), QStringLiteral("Match"));
    EXPECT_EQ(match->record.name, QStringLiteral("Match"));
    EXPECT_FALSE(outline->outline->selectionModel()->hasSelection());
}

TEST_F(CapturePresetForm, theSameNameIsSavedAgainAndItsRowReselected)
{
    auto match = makePreset(QStringLiteral("Match"), {});
    choose(match);
    // A change the preset has not stored yet goes to the store with the unchanged name.
    auto camera = attach(QStringLiteral("Tribune"), QStringLiteral("testsrc2=size=320x240:rate=30"));
    match->cameraConnections.push_back(camera);
    outline->outline->clearSelection();
    type(setup->presetView->name, QStringLiteral("Match"));
    EXPECT_EQ(storedSources(match->record.uuid), std::vector<QString> { camera->uniqueID });
    const QModelIndex selected = outline->outline->currentIndex();
    ASSERT_TRUE(outline->outline->selectionModel()->isSelected(selected));
    EXPECT_EQ(outline->dataSet()[std::size_t(selected.row())]->capturePreset, match);

    // A new name reaches the store, the row and the page's title.
    type(setup->presetView->name, QStringLiteral("Cup final"));
    EXPECT_EQ(storedName(match->record.uuid), QStringLiteral("Cup final"));
    EXPECT_EQ(setup->presetName->text(), QStringLiteral("Cup final"));
}

TEST_F(CapturePresetForm, outsideTheSplitViewTheNameIsStoredButNoRowReselected)
{
    auto match = makePreset(QStringLiteral("Match"), {});
    outline->selectNoVideo();
    // In the same window as the outline, beside the split view rather than in it.
    auto* form = new CapturePresetSelectionView(window.get());
    window->layout()->addWidget(form);
    form->show();
    EXPECT_EQ(form->menuViewController(), nullptr);
    EXPECT_EQ(setup->presetView->menuViewController(), outline);
    form->uuid = match->record.uuid;
    form->updateDelegate = match;
    type(form->name, QStringLiteral("Derby"));
    EXPECT_EQ(storedName(match->record.uuid), QStringLiteral("Derby"));
    EXPECT_EQ(outline->outline->currentIndex().row(), 0);
    EXPECT_EQ(outline->currentPreset, outline->defaultPreset);
}

TEST_F(CapturePresetForm, aPresetThatCannotBeStoredKeepsItsNameAndRowAndSaysSo)
{
    auto match = makePreset(QStringLiteral("Match"), {});
    choose(match);
    const QByteArray before = match->record.connections;
    match->cameraConnections.push_back(std::make_shared<UnarchivableConnection>());
    const int row = outline->outline->currentIndex().row();
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });

    type(setup->presetView->name, QStringLiteral("Derby"));
    ASSERT_TRUE(waitUntil([&] { return answerer.shown == 1; }));
    EXPECT_EQ(answerer.texts, QStringList { QStringLiteral("The preset could not be saved.") });
    EXPECT_EQ(match->record.name, QStringLiteral("Match"));
    EXPECT_EQ(match->record.connections, before);
    EXPECT_EQ(storedName(match->record.uuid), QStringLiteral("Match"));
    EXPECT_EQ(outline->model->item(row)->text(), QStringLiteral("Match"));

    // The same through the outline's own rename.
    outline->rename(row, QStringLiteral("Derby"));
    ASSERT_TRUE(waitUntil([&] { return answerer.shown == 2; }));
    EXPECT_EQ(outline->model->item(row)->text(), QStringLiteral("Match"));
    EXPECT_EQ(storedName(match->record.uuid), QStringLiteral("Match"));
    match->cameraConnections.clear();
}
