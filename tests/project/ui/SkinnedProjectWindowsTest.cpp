#include "project/ui/SkinnedProjectWindows.h"

#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QFileDialog>

#include <gtest/gtest.h>

#include <optional>

namespace {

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
    EXPECT_GE(panel->nameFilters().size(), 3) << "each type keeps a filter of its own";

    panel->reject();
    ASSERT_TRUE(waitUntil([&] { return chosen.has_value(); }));
    EXPECT_EQ(*chosen, std::nullopt);
}
