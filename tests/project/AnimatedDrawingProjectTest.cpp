#include "tests/project/ProjectPackageSupport.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingTool.h"
#include "platform/LayerRenderer.h"
#include "services/Bundle.h"
#include "widgets/SkinnedAlert.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace projecttest;

namespace {

constexpr double keyGap = AnimatedDrawingObject::keyframeGap;
const QSize canvas(320, 180);

void copyPackage(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + '/' + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(source, target)) << target.toStdString();
    }
}

std::shared_ptr<Highlight> onlyHighlight(ProjectDocument& project)
{
    const auto& rows = project.timeline()->storedRows();
    if (rows.size() != 1 || rows.front()->highlights().size() != 1)
        return nullptr;
    return rows.front()->highlights().front();
}

// Whether the rendered overlay is red around (x, the middle row) in canvas pixels.
bool redAt(const QImage& image, int x)
{
    for (int y = canvas.height() / 2 - 2; y <= canvas.height() / 2 + 2; ++y) {
        const QColor pixel = image.pixelColor(x, y);
        if (pixel.red() > 200 && pixel.green() < 60 && pixel.alpha() > 200)
            return true;
    }
    return false;
}

QImage renderAt(DrawingTool& tool, double time)
{
    tool.currentTime = time;
    tool.refreshBackground();
    return LayerRenderer::renderImage(*tool.layer(), canvas, 0);
}

std::vector<std::pair<double, double>> spansOf(const Highlight& highlight)
{
    std::vector<std::pair<double, double>> spans;
    const auto drawing = highlight.animatedDrawingInCurrentAngle();
    if (!drawing || drawing->objects.size() != 1)
        return spans;
    for (const auto& keyframe : drawing->objects.front()->objects)
        spans.emplace_back(keyframe->start, keyframe->end);
    return spans;
}

void expectSpans(const Highlight& highlight, const std::vector<std::pair<double, double>>& expected)
{
    const auto spans = spansOf(highlight);
    ASSERT_EQ(spans.size(), expected.size());
    for (std::size_t index = 0; index < spans.size(); ++index) {
        EXPECT_NEAR(spans[index].first, expected[index].first, 1e-9) << index;
        EXPECT_NEAR(spans[index].second, expected[index].second, 1e-9) << index;
    }
}

} // namespace

// A project whose timeline holds a stored line of two keyframes (0.1 → 0.5 across the middle, 2–4 s and 4–8 s of
// the highlight 10–20): the drawing tool shows it blended at its time, trimming the highlight re-times it, and a
// save and reopen keeps the re-timed keyframes.
TEST(AnimatedDrawingProject, aStoredLineIsShownRetimedAndSaved)
{
    Bundle::registerMainInfo({ { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("3.0.9") },
        { QStringLiteral("CFBundleVersion"), QStringLiteral("300") } });
    SkinnedAlert::setTestResponder([](SkinnedAlert& alert) { ADD_FAILURE() << alert.text().toStdString(); });
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString package = folder.filePath(QStringLiteral("AnimatedLine.Qorlproject"));
    copyPackage(fixturesDir() + QStringLiteral("/packages/AnimatedLine.Qorlproject"), package);

    Opened opened = open(package);
    ASSERT_TRUE(opened.document) << (opened.error ? opened.error->localizedDescription().toStdString() : "");
    ASSERT_TRUE(opened.timelineLoaded);
    auto project = opened.document;
    const auto highlight = onlyHighlight(*project);
    ASSERT_TRUE(highlight);
    expectSpans(*highlight, { { 2, 4 - keyGap }, { 4, 8 } });

    auto tool = DrawingTool::make();
    tool->holdInAnimation = true;
    tool->setVideoRect(QRectF(QPointF(0, 0), QSizeF(canvas)));
    tool->setCurrentHighlight(highlight);
    // Halfway through the first keyframe the line runs from 0.3 to 0.5 of the width.
    QImage shown = renderAt(*tool, 3);
    EXPECT_FALSE(redAt(shown, 0.2 * canvas.width()));
    EXPECT_TRUE(redAt(shown, 0.4 * canvas.width()));
    EXPECT_FALSE(redAt(shown, 0.6 * canvas.width()));
    // In the second keyframe it is as stored, 0.5 to 0.7; after the drawing's end nothing is shown.
    shown = renderAt(*tool, 6);
    EXPECT_TRUE(redAt(shown, 0.6 * canvas.width()));
    EXPECT_FALSE(redAt(shown, 0.4 * canvas.width()));
    EXPECT_FALSE(redAt(renderAt(*tool, 9), 0.6 * canvas.width()));

    // Trimmed on the timeline to 11–15: a second off the start, five off the end.
    const double oldStart = highlight->start();
    const double oldEnd = highlight->end();
    highlight->retimeAnnotations(oldStart - 11, oldEnd - 15, oldEnd - oldStart);
    highlight->setStartAndEnd(11, 15);
    expectSpans(*highlight, { { 1, 3 - keyGap }, { 3, 4 - keyGap }, { 4 - keyGap, 4 } });
    // The same moment of the video shows the same picture.
    shown = renderAt(*tool, 2);
    EXPECT_TRUE(redAt(shown, 0.4 * canvas.width()));
    EXPECT_FALSE(redAt(shown, 0.2 * canvas.width()));

    const auto saved = save(*project);
    ASSERT_FALSE(saved) << saved->localizedDescription().toStdString();
    project->waitForPendingWrites();
    tool->setCurrentHighlight(nullptr);
    project->close();
    project.reset();

    Opened reopened = open(package);
    ASSERT_TRUE(reopened.document);
    ASSERT_TRUE(reopened.timelineLoaded);
    const auto again = onlyHighlight(*reopened.document);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->start(), 11);
    EXPECT_EQ(again->end(), 15);
    expectSpans(*again, { { 1, 3 - keyGap }, { 3, 4 - keyGap }, { 4 - keyGap, 4 } });
    reopened.document->close();
    SkinnedAlert::setTestResponder({});
    Bundle::registerMainInfo({});
}
