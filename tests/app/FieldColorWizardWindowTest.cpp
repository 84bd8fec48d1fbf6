#include "app/ui/AngleVideoFieldColorsWindowController.h"
#include "app/ui/FieldColorWizardWindowController.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectAngles.h"
#include "tests/app/SavedProjectWindow.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/AngleVideoFieldColor.h"
#include "video/Angles.h"
#include "video/FieldColorDetection.h"
#include "video/MainVideo.h"
#include "video/ui/FieldColorWizardViewController.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QColor field(0x30, 0x80, 0x40);

// 30 s of green field with a red square in the middle.
QString pitchWithRedSquare()
{
    return MediaFixtures::generated(QStringLiteral("pitch-red-square-30s.mp4"),
        { "-f", "lavfi", "-i",
            "color=c=0x308040:s=320x180:r=25:d=30,drawbox=x=130:y=60:w=60:h=60:color=0xd02020:t=fill", "-c:v",
            "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "25" });
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The field-colour window of a saved project with its wizard.
struct FieldColorWizardWindow : SavedProjectWindow {
    void addAngle(const QString& source, const QString& name)
    {
        SavedProjectWindow::addAngle(source, name);
        // A detection of the new video ends (and hands its result over) before the test sets colours of its own.
        for (int round = 0; round < 2; ++round) {
            FieldColorDetection::fieldColorsQueue().sync([] {});
            spinEventLoop(100);
        }
    }
    AngleVideoFieldColorsWindowController* colours()
    {
        window()->findChild<QAction*>(QStringLiteral("showAngleColorSelector"))->trigger();
        return document->findChild<AngleVideoFieldColorsWindowController*>();
    }
    FieldColorWizardViewController* openWizard(AngleVideoFieldColorsWindowController* window)
    {
        window->window()->findChild<QAction*>(QStringLiteral("openFieldColorWizard"))->trigger();
        auto* wizard = window->fieldColorWizardWindowController();
        return wizard ? wizard->contentViewController() : nullptr;
    }
    static void next(FieldColorWizardViewController* wizard) { QTest::mouseClick(wizard->nextButton(), Qt::LeftButton); }
    // A click at a fraction of the drawn picture.
    static void click(FieldColorWizardViewController* wizard, double x, double y)
    {
        const QRectF drawn = wizard->drawnImageRect();
        QTest::mouseClick(wizard->imageView(), Qt::LeftButton, {},
            QPointF(drawn.left() + x * drawn.width(), drawn.top() + y * drawn.height()).toPoint());
    }
    // Whether the angle's cube at `time` keys the pixel of `frame` at `at` out.
    static bool keys(const Angle& angle, double time, const QImage& frame, const QPoint& at)
    {
        std::optional<ColorCubeFilter> cube = angle.colorCube(time);
        if (!cube)
            return false;
        cube->setInputImage(frame);
        const std::optional<QImage> keyed = cube->outputImage();
        return keyed && qAlpha(keyed->pixel(at)) == 0;
    }
};

} // namespace

// The analyst's road: Video ▸ Field Colors…, the wizard, three clicks on the grass, Save; the angle's cubes then
// key the field and keep the red square.
TEST_F(FieldColorWizardWindow, ThreeClicksOnTheFieldReachTheAnglesCube)
{
    addAngle(pitchWithRedSquare(), QStringLiteral("pitch.mp4"));
    const std::shared_ptr<AngleVideo> video = videos().front();
    const std::shared_ptr<Angle> angle = video->angle.lock();
    ASSERT_NE(angle, nullptr);
    // A detection that found the wrong colour: the field is not keyed.
    auto wrong = std::make_shared<AngleVideoFieldColor>();
    wrong->items = { { 5, { QColor(30, 40, 200) } }, { 25, { QColor(30, 40, 200) } } };
    wrong->colorDetectionVersion = AngleVideoFieldColor::currentDetectionVersion;
    video->fieldColor = wrong;
    angle->detectFieldColorsAsync();
    FieldColorDetection::fieldColorsQueue().sync([] {});
    QImage frame(320, 180, QImage::Format_RGB32);
    frame.fill(field);
    frame.setPixelColor(160, 90, QColor(0xd0, 0x20, 0x20));
    ASSERT_FALSE(keys(*angle, 10, frame, QPoint(30, 30)));

    AngleVideoFieldColorsWindowController* window = colours();
    ASSERT_NE(window, nullptr);
    FieldColorWizardViewController* wizard = openWizard(window);
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->window()->isVisible());
    EXPECT_EQ(wizard->mainTitle()->text(), QStringLiteral("Welcome to the field color wizard"));
    next(wizard);
    ASSERT_EQ(wizard->currentStep(), 2);
    EXPECT_EQ(wizard->assetPopUpButton()->currentText(), QStringLiteral("pitch.mp4"));
    next(wizard);
    ASSERT_EQ(wizard->currentStep(), 3);

    for (int step = 3; step <= 5; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(wizard->currentImage());
        EXPECT_FALSE(wizard->skipButton()->isHidden() || !wizard->skipButton()->isEnabled());
        click(wizard, 0.15, 0.2);
        ASSERT_EQ(wizard->wizard().currentColors().size(), 1u);
        ASSERT_TRUE(waitUntil([&] { return !wizard->isPreviewPending(); }));
        EXPECT_TRUE(near(wizard->wizard().currentColors().front(), field, 14));
        EXPECT_EQ(wizard->colorTableView()->count(), 1);
        // The preview keys the grass at once and keeps the square; a second click on keyed grass adds nothing.
        const QImage& preview = wizard->shownImage();
        EXPECT_EQ(qAlpha(preview.pixel(30, 30)), 0);
        EXPECT_EQ(qAlpha(preview.pixel(160, 90)), 255);
        click(wizard, 0.2, 0.2);
        EXPECT_EQ(wizard->wizard().currentColors().size(), 1u);
        if (step == 4)
            screenshot(wizard->window(), "field-colour-wizard.png");
        next(wizard);
    }
    ASSERT_EQ(wizard->currentStep(), 6);
    EXPECT_EQ(wizard->mainTitle()->text(), QStringLiteral("Save your changes?"));
    EXPECT_EQ(wizard->nextButton()->text(), QStringLiteral("Save"));
    // Nothing reaches the record before Save.
    EXPECT_EQ(video->fieldColor, wrong);
    next(wizard);
    ASSERT_EQ(wizard->currentStep(), 7);
    EXPECT_EQ(wizard->mainTitle()->text(), QStringLiteral("All done!"));
    for (int indicator = 1; indicator <= 6; ++indicator)
        EXPECT_TRUE(wizard->isStepIndicatorDone(indicator));
    screenshot(wizard->window(), "field-colour-wizard-done.png");

    // The record is the analyst's, written beside the videos, and the angle's cubes key green, not red.
    ASSERT_NE(video->fieldColor, nullptr);
    EXPECT_TRUE(video->fieldColor->customColors);
    const auto stored = AngleVideoFieldColor::load(video->fieldColorPath());
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->customColors);
    FieldColorDetection::fieldColorsQueue().sync([] {});
    for (double time : { 10.0, 20.0 }) {
        EXPECT_TRUE(keys(*angle, time, frame, QPoint(30, 30))) << time;
        EXPECT_FALSE(keys(*angle, time, frame, QPoint(160, 90))) << time;
    }

    // Close ends the wizard; the next opening starts at the welcome.
    next(wizard);
    EXPECT_FALSE(wizard->window()->isVisible());
    EXPECT_EQ(wizard->currentStep(), 1);
}

// The wizard's holds and ways back: Next needs a video and a colour, a click off the picture or on keyed grass adds
// nothing, Delete takes a colour back, Cancel asks, Restart starts over.
TEST_F(FieldColorWizardWindow, NextWaitsCancelAsksAndRestartStartsOver)
{
    AngleVideoFieldColorsWindowController* window = colours();
    ASSERT_NE(window, nullptr);
    FieldColorWizardViewController* wizard = openWizard(window);
    ASSERT_NE(wizard, nullptr);
    // A project without videos: step 2 stays.
    next(wizard);
    next(wizard);
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_EQ(alerts.back(), QStringLiteral("No video was selected, please make sure you select a video before you continue."));
    EXPECT_EQ(wizard->currentStep(), 2);

    wizard->window()->close();
    addAngle(pitchWithRedSquare(), QStringLiteral("pitch.mp4"));
    const auto before = videos().front()->fieldColor;
    wizard = openWizard(window);
    ASSERT_EQ(wizard->assetPopUpButton()->count(), 1);
    next(wizard);
    ASSERT_EQ(wizard->currentStep(), 3);
    EXPECT_TRUE(wizard->isStepIndicatorDone(2));
    EXPECT_FALSE(wizard->isStepIndicatorDone(3));
    next(wizard);
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 2; }));
    EXPECT_EQ(alerts.back(), QStringLiteral("You need to select at least 1 color identifying the field. If there is no "
                                            "field in the image click the Skip button."));
    EXPECT_EQ(wizard->currentStep(), 3);

    // Beside the picture nothing is picked (a wide window leaves room left and right of it).
    wizard->window()->resize(1100, 420);
    spinEventLoop(50);
    const QRectF drawn = wizard->drawnImageRect();
    ASSERT_GT(drawn.left(), 4) << "the picture fills the view's width";
    QTest::mouseClick(wizard->imageView(), Qt::LeftButton, {}, QPoint(int(drawn.left()) - 3, int(drawn.center().y())));
    EXPECT_TRUE(wizard->wizard().currentColors().empty());
    click(wizard, 0.1, 0.9);
    ASSERT_EQ(wizard->wizard().currentColors().size(), 1u);
    // Delete of the only colour shows the screenshot unkeyed again.
    wizard->colorTableView()->setCurrentRow(0);
    QTest::keyClick(wizard->colorTableView(), Qt::Key_Backspace);
    EXPECT_TRUE(wizard->wizard().currentColors().empty());
    EXPECT_EQ(wizard->colorTableView()->count(), 0);
    EXPECT_EQ(wizard->shownImage(), *wizard->currentImage());

    // Cancel answered No changes nothing; Yes closes the window and forgets the picks.
    click(wizard, 0.1, 0.9);
    answer = 1;
    QTest::mouseClick(wizard->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 3; }));
    EXPECT_EQ(alerts.back(), QStringLiteral("Are you sure you want to stop the wizard? No changes will be made to the "
                                            "color selection of the video."));
    spinEventLoop(50);
    EXPECT_EQ(wizard->currentStep(), 3);
    EXPECT_TRUE(wizard->window()->isVisible());
    answer = 0;
    QTest::mouseClick(wizard->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !wizard->window()->isVisible(); }));
    EXPECT_EQ(wizard->currentStep(), 1);
    EXPECT_TRUE(wizard->wizard().colors(3).empty());
    EXPECT_EQ(videos().front()->fieldColor, before);

    // Restart at the end goes back to the welcome with the window open.
    wizard = openWizard(window);
    next(wizard);
    next(wizard);
    for (int step = 3; step <= 5; ++step) {
        click(wizard, 0.1, 0.9);
        next(wizard);
    }
    next(wizard);
    ASSERT_EQ(wizard->currentStep(), 7);
    EXPECT_EQ(wizard->cancelButton()->text(), QStringLiteral("Restart"));
    QTest::mouseClick(wizard->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(wizard->currentStep(), 1);
    EXPECT_TRUE(wizard->window()->isVisible());
    EXPECT_EQ(wizard->mainTitle()->text(), QStringLiteral("Welcome to the field color wizard"));
}

// One wizard per field-colour window, refused while recording, and opened for a video with that video chosen.
TEST_F(FieldColorWizardWindow, OneWizardPreselectingItsVideoAndNoneWhileRecording)
{
    addAngle(pitchWithRedSquare(), QStringLiteral("first.mp4"));
    addAngle(pitchWithRedSquare(), QStringLiteral("second.mp4"));
    AngleVideoFieldColorsWindowController* window = colours();
    ASSERT_NE(window, nullptr);

    document->mainVideo()->didStartRecording();
    window->openFieldColorWizard();
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_EQ(alerts.back(), QStringLiteral("Unable to start field color wizard during capture."));
    EXPECT_EQ(buttons.back(), QStringList { QStringLiteral("Ok") });
    window->openFieldColorWizard(videos().back());
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 2; }));
    EXPECT_EQ(alerts.back(), QStringLiteral("Unable to start field color wizard during capture."));
    EXPECT_EQ(window->fieldColorWizardWindowController(), nullptr);
    document->mainVideo()->didStopRecording();

    FieldColorWizardViewController* wizard = openWizard(window);
    ASSERT_NE(wizard, nullptr);
    FieldColorWizardWindowController* first = window->fieldColorWizardWindowController();
    EXPECT_EQ(wizard->assetPopUpButton()->currentText(), QStringLiteral("first.mp4"));
    EXPECT_EQ(openWizard(window), wizard);
    EXPECT_EQ(window->fieldColorWizardWindowController(), first);

    window->openFieldColorWizard(videos().back());
    EXPECT_EQ(window->fieldColorWizardWindowController(), first);
    EXPECT_EQ(wizard->preferredAngleVideo(), videos().back());
    EXPECT_EQ(wizard->assetPopUpButton()->currentText(), QStringLiteral("second.mp4"));
    next(wizard);
    next(wizard);
    EXPECT_EQ(wizard->currentAngleVideo(), videos().back());
}

// Escape closes the field-colour window, as it closes the other windows, from its list of videos too; a second
// Video ▸ Field Colors… shows it again.
TEST_F(FieldColorWizardWindow, EscapeClosesTheWindow)
{
    addAngle(pitchWithRedSquare(), QStringLiteral("pitch.mp4"));
    AngleVideoFieldColorsWindowController* window = colours();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->window()->isVisible(); }));
    auto* list = window->window()->findChild<QListWidget*>(QStringLiteral("fieldColorVideos"));
    ASSERT_NE(list, nullptr);
    list->setFocus();
    const QPointer<QWidget> shown = window->window();
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !shown || !shown->isVisible(); }));
    AngleVideoFieldColorsWindowController* again = colours();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(waitUntil([&] { return again->window()->isVisible(); }));
}
