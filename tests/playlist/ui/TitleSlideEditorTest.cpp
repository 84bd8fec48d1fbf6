/*
 * These tests drive the title slide editor through its own widgets: the fixture opens an editor on
 * a built-in layout, the test fills in fields, and the session ends by saving, cancelling or
 * closing the window. The editor reports back through a completion callback, which the fixture
 * records in `result` for the assertions to read. Two pieces of state outlive a single editor
 * within a test: the recorded result and the stored duration preference. The order in which
 * editors are opened and ended therefore decides the call counts and the proposed durations that
 * are expected.
 */
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/ui/ImageViewWithFinder.h"
#include "playlist/ui/TitleSlideViewController.h"
#include "playlist/ui/TitleSlidesMainView.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString durationKey = QString::fromLatin1(PreferenceIdentifier::Overlay::playlistHighlightTitleSlideDuration);

// The editor over the built-in layouts of a style of its own, the duration proposal reset around each test.
class TitleSlideEditor : public ::testing::Test {
protected:
    // A duration left behind by an earlier save would replace the 5 seconds that a new slide is
    // expected to propose.
    void SetUp() override { Preferences::remove(durationKey); }
    void TearDown() override { Preferences::remove(durationKey); }

    // Linear search by name. A miss records a failure but does not stop the test, so the caller
    // carries on with a null layout.
    std::shared_ptr<PlaylistTitleSlideLayout> layout(const QString& name)
    {
        for (const auto& each : layouts) {
            if (each->name() == name)
                return each;
        }
        ADD_FAILURE() << "no layout " << name.toStdString();
        return nullptr;
    }
    // `calls` adds up over every editor opened in one test, while `data` and `duration` hold only
    // what the latest call delivered. Both are empty after a cancel.
    struct Result {
        int calls = 0;
        std::optional<PlaylistTitleSlideData> data;
        std::optional<double> duration;
    };
    // Without `existing` the editor starts a new slide; with it, the pair supplies the content and
    // the seconds to edit. The callback captures the fixture, so the fixture has to outlive the
    // editor. Fetch what is needed from the returned pointer before ending the session, because
    // the window is destroyed after a save.
    TitleSlideViewController* open(const std::shared_ptr<PlaylistTitleSlideLayout>& slideLayout,
        const std::optional<std::pair<PlaylistTitleSlideData, double>>& existing = std::nullopt)
    {
        return openTitleSlideEditor(&parent, slideLayout, existing, [this](auto data, auto duration) {
            ++result.calls;
            result.data = std::move(data);
            result.duration = duration;
        });
    }

    std::vector<std::shared_ptr<PlaylistTitleSlideLayout>> layouts
        = PlaylistTitleSlidePreset::builtInLayouts(std::make_shared<PlaylistTitleSlideConfiguration>());
    QWidget parent;
    Result result;
};

TEST_F(TitleSlideEditor, OnlyTheFieldsOfTheLayoutAreShown)
{
    struct Case {
        const char* layout;
        bool title, subtitle, text, image;
    };
    const std::vector<Case> cases {
        { "Title", true, true, false, false },
        { "Banner", true, false, false, false },
        { "Text + Image", true, false, true, true },
    };
    for (const auto& c : cases) {
        TitleSlideViewController* editor = open(layout(c.layout));
        // isVisible() is true only when the widget's window is shown as well, so without this call
        // even the fields that belong to the layout would count as hidden.
        editor->window()->show();
        EXPECT_EQ(editor->titleField()->isVisible(), c.title) << c.layout;
        EXPECT_EQ(editor->titleLabel()->isVisible(), c.title) << c.layout;
        EXPECT_EQ(editor->subtitleField()->isVisible(), c.subtitle) << c.layout;
        EXPECT_EQ(editor->textField()->isVisible(), c.text) << c.layout;
        EXPECT_EQ(editor->imageField()->isVisible(), c.image) << c.layout;
        EXPECT_EQ(editor->imageFieldTitle()->isVisible(), c.image) << c.layout;
        EXPECT_TRUE(editor->timeField()->isVisible()) << c.layout;
        editor->cancel();
    }
}

// The preview never shows an empty element; the result holds exactly what was typed; the duration saved is the
// next proposal, and a cancel keeps the proposal and hands back nothing.
TEST_F(TitleSlideEditor, SavingHandsBackTheTypedContentAndProposesItsDuration)
{
    TitleSlideViewController* editor = open(layout("Title"));
    // Taken before the save because a QPointer turns null when its widget is destroyed, which lets
    // the wait below detect the deletion without touching a dead object.
    QPointer<QWidget> sheet = editor->window();
    // The expected text goes through QLocale so that it matches whatever decimal separator the
    // default locale uses.
    EXPECT_EQ(editor->timeField()->text(), QLocale().toString(5.0));
    editor->titleField()->setPlainText("Second half");
    ASSERT_TRUE(editor->previewData);
    EXPECT_EQ(editor->previewData->title, "Second half");
    EXPECT_EQ(editor->previewData->subtitle, PlaylistTitleSlideData::makePlaceholder().subtitle);
    EXPECT_EQ(editor->previewView()->data->subtitle, PlaylistTitleSlideData::makePlaceholder().subtitle);
    EXPECT_TRUE(editor->previewView()->slide());
    editor->timeField()->setText(QLocale().toString(8.0));
    editor->save();

    EXPECT_EQ(result.calls, 1);
    ASSERT_TRUE(result.data);
    EXPECT_EQ(result.data->title, "Second half");
    EXPECT_EQ(result.data->subtitle, "");
    EXPECT_FALSE(result.data->image);
    EXPECT_EQ(result.duration, 8.0);
    EXPECT_TRUE(waitUntil([&] { return !sheet; }));

    editor = open(layout("Banner"));
    // The 8 seconds were saved with the "Title" layout, so the proposal is shared between layouts.
    EXPECT_EQ(editor->timeField()->text(), QLocale().toString(8.0));
    editor->timeField()->setText("soon");
    editor->cancel();
    // One call from the save and one from the cancel: a cancel also reports back, with both
    // optionals empty.
    EXPECT_EQ(result.calls, 2);
    EXPECT_FALSE(result.data);
    EXPECT_FALSE(result.duration);
    // The fallback of 0 differs from 8, so a removed preference would fail here too.
    EXPECT_EQ(Preferences::getDouble(durationKey, 0), 8.0);

    // A field that holds no number saves 0 seconds.
    editor = open(layout("Banner"));
    editor->timeField()->setText("soon");
    editor->save();
    // An empty optional never equals 0.0, so this also shows that a duration was handed back.
    EXPECT_EQ(result.duration, 0.0);
}

TEST_F(TitleSlideEditor, CancellingTheEditOfASlideLeavesItsContent)
{
    PlaylistTitleSlideData slide;
    slide.title = "Kick-off";
    slide.subtitle = "";
    TitleSlideViewController* editor = open(layout("Title"), std::make_pair(slide, 3.5));
    EXPECT_EQ(editor->titleField()->toPlainText(), "Kick-off");
    // The 3.5 comes from the slide being edited, not from the 5 seconds proposed for a new one.
    EXPECT_EQ(editor->timeField()->text(), QLocale().toString(3.5));
    EXPECT_EQ(editor->previewData->subtitle, PlaylistTitleSlideData::makePlaceholder().subtitle);
    editor->titleField()->setPlainText("Changed");
    editor->cancel();
    EXPECT_EQ(slide.title, "Kick-off");
    EXPECT_EQ(result.calls, 1);
    EXPECT_FALSE(result.data);
    // Closing the sheet by its window is a cancel too, called once.
    editor = open(layout("Title"), std::make_pair(slide, 3.5));
    editor->window()->close();
    // The first editor's cancel made one call, so closing this one must add exactly one; reporting
    // twice would give 3.
    EXPECT_EQ(result.calls, 2);
    EXPECT_FALSE(result.data);
}

// Only a double click on an enabled well chooses; a chosen file is read only as a picture of bounded size.
TEST_F(TitleSlideEditor, ThePictureWellReadsOnlyBoundedPictures)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The sides differ so that a swapped width and height would show in the size checks.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString png = folder.filePath("picture.png");
    ASSERT_TRUE(picture.save(png));
    // The name ends in .png but the content is text, so the extension alone must not be enough to
    // accept it.
    const QString notPicture = folder.filePath("notes.png");
    {
        // The enclosing block closes the file, which flushes the bytes before readPicture opens
        // it.
        QFile file(notPicture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    // A header that claims 10,000 x 10,000 pixels is refused before anything is decoded.
    const QString huge = folder.filePath("huge.pbm");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("P4\n10000 10000\n");
    }
    QString message;
    EXPECT_TRUE(ImageViewWithFinder::readPicture(png));
    EXPECT_FALSE(ImageViewWithFinder::readPicture(notPicture, &message));
    EXPECT_FALSE(message.isEmpty());
    // Text left over from the previous refusal must not satisfy the next check.
    message.clear();
    EXPECT_FALSE(ImageViewWithFinder::readPicture(huge, &message));
    EXPECT_TRUE(message.contains("64"));

    TitleSlideViewController* editor = open(layout("Image"));
    editor->window()->show();
    // The click is sent to a real window, so wait until it is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor->window(), scaledMs(30000)));
    // A single click opens no file chooser (which would hold the test) and changes nothing.
    QTest::mouseClick(editor->imageField(), Qt::LeftButton);
    // Lets anything the click has queued run before the well is checked for a picture.
    QApplication::processEvents();
    EXPECT_FALSE(editor->imageField()->image());

    int posted = 0;
    // Only notifications sent by this editor's well are counted. The observer is removed straight
    // after the choice, so the single post has to arrive before choosePicture returns, and the
    // captured counter is not used later.
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::updateImageViewWithFinderImage), editor->imageField(),
        NotificationCenter::Delivery::PostingThread, [&](const Notification&) { ++posted; });
    editor->imageField()->choosePicture(png);
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(posted, 1);
    // The preview may take up the picture later than the well does, so its size is polled before
    // saving.
    ASSERT_TRUE(waitUntil([&] { return editor->previewData->image && editor->previewData->image->size() == QSize(40, 20); }));
    editor->save();
    ASSERT_TRUE(result.data && result.data->image);
    EXPECT_EQ(result.data->image->size(), QSize(40, 20));
}

} // namespace
