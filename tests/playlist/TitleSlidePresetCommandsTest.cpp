/*
 * Drives a real preset window over a store in a temporary directory to check how presets are
 * created, exported and imported. The fixture stores two presets, opens the window and installs a
 * responder that notes the text of an alert and passes it to a replaceable answering function. The
 * tests then call the controller directly and compare the menu's list, the stored presets and the
 * style values. The shared store is set before the window is built, and the window is destroyed
 * before the store is taken away.
 */
#include "app/ui/TitleSlidesWindowController.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "playlist/ui/TitleSlidesMenuModel.h"
#include "playlist/ui/TitleSlidesMenuViewController.h"
#include "services/CoreDataController.h"
#include "tests/common/TestSupport.h"
#include "widgets/InterfaceIdentifier.h"
#include "widgets/SkinnedAlert.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

namespace {

QImage titleSlidePresetPicture(const QColor& color)
{
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}

// A store holding "Dark" and "Light", the preset window over it; alerts answered by `respond`.
class TitleSlidePresetCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid());
        CoreDataController::setShared(std::make_shared<CoreDataController>(documents.path(), 10));
        PlaylistTitleSlideConfiguration dark = PlaylistTitleSlideStyle::makeDefault();
        dark.titleColor = QColor(Qt::yellow);
        ASSERT_TRUE(PlaylistTitleSlidePreset::create("Dark", dark));
        // Light gets values of its own for colours, font, margin, text size, logo corner and both
        // pictures, so that a style lost on the way to a copy or a file shows up in a comparison.
        light = PlaylistTitleSlideStyle::makeDefault();
        light.backgroundColor = QColor(Qt::white);
        light.titleColor = QColor(20, 40, 60);
        light.font = QStringLiteral("DejaVu Serif");
        light.marginLeft = 12;
        light.textFontSize = QStringLiteral("large");
        light.logoPosition = QStringLiteral("bottomLeft");
        PlaylistTitleSlideStyle::setBackgroundImage(light, titleSlidePresetPicture(Qt::blue));
        PlaylistTitleSlideStyle::setLogo(light, titleSlidePresetPicture(Qt::red));
        ASSERT_TRUE(PlaylistTitleSlidePreset::create("Light", light));
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            texts << alert.text();
            // The button is pressed on a later turn of the event loop, not inside this callback.
            // With the alert as the timer's context object, the press is dropped if the alert is
            // destroyed first.
            QTimer::singleShot(0, &alert, [this, &alert] { respond(alert); });
        });
        controller = std::make_unique<TitleSlidesWindowController>();
        controller->showWindow();
        ASSERT_TRUE(waitUntil([&] { return menu().outlineView()->selectionModel()->hasSelection(); }));
    }
    void TearDown() override
    {
        // The window goes while the shared store is still set. The responder captures this
        // fixture, so it has to be cleared before the fixture is destroyed.
        controller.reset();
        SkinnedAlert::setTestResponder({});
        CoreDataController::setShared(nullptr);
    }
    TitleSlidesMenuViewController& menu() const { return *controller->menuViewController(); }
    QStringList names() const
    {
        QStringList shown;
        for (const auto& preset : menu().titleSlides)
            shown << preset->name;
        return shown;
    }
    std::shared_ptr<PlaylistTitleSlidePreset> named(const QString& name) const
    {
        // Gives the first preset of that name, or null when the menu lists none, so callers that
        // dereference the result at once rely on the name being there.
        for (const auto& preset : menu().titleSlides)
            if (preset->name == name)
                return preset;
        return nullptr;
    }
    // Everything a preset file carries, the pictures as their bytes.
    static QVariantMap carried(const PlaylistTitleSlideConfiguration& style)
    {
        // The logo corner is taken out because an import does not bring it along: Light has
        // "bottomLeft" and its imported twin "topRight", which would spoil an otherwise equal
        // comparison.
        QVariantMap values = PlaylistTitleSlideStyle::dictionary(style, true);
        values.remove(QStringLiteral("logoPosition"));
        return values;
    }

    QTemporaryDir documents;
    PlaylistTitleSlideConfiguration light;
    std::unique_ptr<TitleSlidesWindowController> controller;
    QStringList texts;
    // Buttons count from zero, so this presses the second one. A test puts its own function here
    // before it sets off an alert.
    std::function<void(SkinnedAlert&)> respond = [](SkinnedAlert& alert) { alert.pressButton(1); };
};

} // namespace

TEST_F(TitleSlidePresetCommands, ANewPresetCopiesTheChosenStyleOrStartsFromTheDefault)
{
    QStringList offered;
    // One function answers both questions of addPreset(): the alert with a pop-up asks for the
    // style to start from, the one with a text field asks for the name. The control it finds tells
    // it which one is open.
    respond = [&](SkinnedAlert& alert) {
        if (auto* popUp = alert.findChild<QComboBox*>(QLatin1String(InterfaceIdentifier::Control::alertPopUpField))) {
            for (int index = 0; index < popUp->count(); ++index)
                offered << popUp->itemText(index);
            // Index 2 is "Light", after "System default" and "Dark".
            popUp->setCurrentIndex(2);
        } else if (auto* field
            = alert.findChild<QLineEdit*>(QLatin1String(InterfaceIdentifier::Control::alertTextField))) {
            field->setText(QStringLiteral("Copy"));
        }
        alert.pressButton(0);
    };
    controller->addPreset();
    EXPECT_EQ(offered, QStringList({ "System default", "Dark", "Light" }));
    // The name is asked second, hence index 1. QStringList::value() gives an empty string when no
    // second alert came, so the test reports a mismatch instead of reading past the end.
    EXPECT_EQ(texts.value(1), "Please provide a name for the preset");
    EXPECT_EQ(names(), QStringList({ "Copy", "Dark", "Light" })) << "sorted by name";
    const auto copy = named("Copy");
    ASSERT_TRUE(copy && copy->configuration);
    // Starts from Light's stored style and changes just the two fields that should differ: the id,
    // which the copy has for itself, and the logo corner, which is the default's.
    PlaylistTitleSlideConfiguration expected = *named("Light")->configuration;
    expected.id = copy->configuration->id;
    expected.logoPosition = PlaylistTitleSlideStyle::makeDefault().logoPosition;
    EXPECT_EQ(*copy->configuration, expected) << "Light's style but the store's logo corner";

    // "System default", and cancelling the name.
    const auto fresh = controller->addPresetNamed("Fresh", "System default");
    ASSERT_TRUE(fresh);
    PlaylistTitleSlideConfiguration defaults = PlaylistTitleSlideStyle::makeDefault();
    defaults.id = fresh->configuration->id;
    EXPECT_EQ(*fresh->configuration, defaults);
    respond = [](SkinnedAlert& alert) { alert.pressButton(alert.alertButtons().size() > 1 ? 1 : 0); };
    controller->addPreset();
    // Copy, Dark, Fresh and Light; the cancelled dialog adds no fifth preset.
    EXPECT_EQ(names().size(), 4);
}

TEST_F(TitleSlidePresetCommands, AStyleGoesToAFileAndComesBackAsAPresetOfTheFilesName)
{
    const QString file = QDir(documents.path()).filePath("Club Style.Qorltitleslide");
    // Export and import give back an error only on failure, so a false result here means success.
    ASSERT_FALSE(TitleSlidesWindowController::exportStyle(*named("Light")->configuration, file));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_FALSE(bytes.contains("\n")) << "compact";
    written.close();

    // The new preset is named after the file without its extension, not after the exported preset,
    // so "Light" comes back as "Club Style".
    ASSERT_FALSE(controller->importFile(file));
    EXPECT_EQ(names(), QStringList({ "Club Style", "Dark", "Light" }));
    const auto club = named("Club Style");
    ASSERT_TRUE(club && club->configuration);
    EXPECT_EQ(carried(*club->configuration), carried(*named("Light")->configuration));
    EXPECT_EQ(PlaylistTitleSlideStyle::logoCorner(*club->configuration), "topRight") << "the corner is not carried";
    EXPECT_EQ(PlaylistTitleSlidePreset::fetchAll().size(), 3u) << "stored";

    // Files that are no preset add nothing and say why.
    struct Case {
        const char* name;
        QByteArray content;
    };
    // The three contents go wrong in different ways: JSON cut off in the middle, valid JSON that
    // is not an object, and an object whose picture cannot be used.
    const std::vector<Case> cases {
        { "Truncated", bytes.left(bytes.size() / 2) },
        { "Array", "[1, 2, 3]" },
        { "Bad picture", R"({"backgroundImage": "bm90IGEgcGljdHVyZQ=="})" },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const QString path = QDir(documents.path()).filePath(QString::fromLatin1(each.name) + ".Qorltitleslide");
        QFile broken(path);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(each.content);
        broken.close();
        const auto error = controller->importFile(path);
        EXPECT_TRUE(error && !error->isEmpty());
        EXPECT_EQ(names().size(), 3);
    }
    // A file over the bound is refused before it is read.
    const QString huge = QDir(documents.path()).filePath("Huge.Qorltitleslide");
    QFile big(huge);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that has to be refused, and resize() reaches it
    // without any content being written.
    ASSERT_TRUE(big.resize(TitleSlidesWindowController::maximumPresetFileBytes + 1));
    big.close();
    EXPECT_TRUE(controller->importFile(huge));
    EXPECT_EQ(names().size(), 3);
}
