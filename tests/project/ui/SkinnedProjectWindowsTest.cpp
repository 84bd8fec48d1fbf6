/*
 * Checks which file filters the open panel offers: one that joins the patterns of the types it
 * takes, ahead of the filters for single types. The first test runs the panel, polls until it is
 * visible, reads its filters and rejects it to see what the callback receives. The second asks for
 * the filter list directly, with a project's video types.
 */
#include "app/ui/SkinnedProjectWindows.h"

#include "project/ProjectDocument.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QFileDialog>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

// Null as long as no file dialog is visible, so the caller polls it through waitUntil.
QFileDialog* openPanel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible())
            return panel;
    }
    return nullptr;
}

} // namespace

// The panel shows the files of every type it takes at first, not only those of the first type.
TEST(SkinnedProjectWindows, theOpenPanelStartsWithEveryTypeItTakes)
{
    SkinnedProjectWindows windows;
    // The outer optional tells whether the callback has run, the inner one holds its answer: a
    // cancelled panel leaves an outer value with nullopt inside.
    std::optional<std::optional<QString>> chosen;
    windows.runOpenPanel(QStringLiteral("Choose a video"),
        { QStringLiteral("video/quicktime"), QStringLiteral("video/mp4") },
        [&](std::optional<QString> path) { chosen = path; });
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = openPanel()) != nullptr; }));
    const QString first = panel->nameFilters().value(0);
    EXPECT_TRUE(first.contains(QStringLiteral("*.mov")) && first.contains(QStringLiteral("*.mp4")))
        << first.toStdString();
    EXPECT_EQ(panel->selectedNameFilter(), first);
    // Two types give the joined filter plus one each, hence 3.
    EXPECT_GE(panel->nameFilters().size(), 3) << "each type keeps a filter of its own";

    panel->reject();
    ASSERT_TRUE(waitUntil([&] { return chosen.has_value(); }));
    EXPECT_EQ(*chosen, std::nullopt);
}

// A project's types: every video FFmpeg opens here together first (an .mp4 among them), then each type on its own.
TEST(SkinnedProjectWindows, theNewProjectPanelShowsAllVideosFirst)
{
    ProjectDocument project;
    const QStringList filters = SkinnedProjectWindows::openPanelNameFilters(project.allowedVideoTypes());
    ASSERT_GE(filters.size(), 4);
    const QString first = filters.front();
    EXPECT_TRUE(first.startsWith(QStringLiteral("All videos (")));
    for (const char* pattern : { "*.mp4", "*.mov", "*.mkv", "*.avi", "*.webm", "*.mts", "*.wmv" })
        EXPECT_TRUE(first.contains(QLatin1String(pattern))) << pattern << " in " << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("*.txt")));
    // The search starts at the second filter, because the joined one matches *.mp4 already.
    EXPECT_TRUE(std::any_of(filters.begin() + 1, filters.end(),
        [](const QString& filter) { return filter.contains(QStringLiteral("*.mp4")); }))
        << "the MPEG-4 type on its own";
    EXPECT_EQ(filters.back(), QStringLiteral("All files (*)"));
}
