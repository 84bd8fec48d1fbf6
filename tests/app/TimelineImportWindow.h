#pragma once

#include "app/ui/AnalyserViewController.h"
#include "imports/ui/CSVImportWindowController.h"
#include "tests/app/SavedProjectWindow.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/TimelineView.h"
#include "video/Angle.h"
#include "video/MainVideo.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

// The import commands of a saved project's real window, chosen through File ▸ Import and its open panels.
namespace timelineimport {

// The visible file panel of that object name.
inline QFileDialog* visiblePanelNamed(const char* name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(name) && widget->isVisible())
            return qobject_cast<QFileDialog*>(widget);
    }
    return nullptr;
}

inline QFileDialog* visibleOpenPanel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible())
            return panel;
    }
    return nullptr;
}

// A saved project with one angle in its real window.
struct TimelineImportEndToEnd : SavedProjectWindow {
    void SetUp() override
    {
        SavedProjectWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(waitUntil([&] { return timelineView() != nullptr; }));
        // Long enough for the fixtures' times: an import leaves out what lies further past the video's end than
        // the video is long.
        const QString video = folder.filePath(QStringLiteral("first.mp4"));
        ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(30, QSize(160, 120)), video));
        bool imported = false;
        ASSERT_FALSE(AddVideoFiles::importVideoFile(*document, video, AddVideoFiles::Mode::newAngle,
            [&](bool success, const std::optional<DocumentFailure>&) { imported = success; }));
        ASSERT_TRUE(waitUntil([&] { return imported; }, 30000));
        ASSERT_EQ(angleCount(), 1u);
    }

    TimelineView* timelineView() const
    {
        auto* controller = SkinnedProjectWindows::mainWindowController(*document);
        return controller && controller->contentViewController()
            ? controller->contentViewController()->findChild<TimelineView*>()
            : nullptr;
    }
    std::size_t angleCount() const { return document->projectAngles().angles()->items.size(); }
    // Saved, closed and opened again from its package, without its windows; whether the timeline was read.
    bool saveAndReopen()
    {
        EXPECT_FALSE(projecttest::save(*document).has_value());
        document->waitForPendingWrites();
        const QString package = document->fileUrl();
        document->close();
        spinEventLoop(20);
        document.reset();
        projecttest::Opened opened = projecttest::open(package);
        document = opened.document;
        return document && opened.timelineLoaded;
    }
};

// A file chosen with a command of File ▸ Import (by its action's name) and its open panel.
inline void importThroughTheMenu(QMainWindow* window, const char* command, const QString& file)
{
    window->findChild<QAction*>(QString::fromLatin1(command))->trigger();
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = visibleOpenPanel()) != nullptr; }));
    panel->selectFile(file);
    QMetaObject::invokeMethod(panel, "accept");
}

// The CSV import window the import opened, once it is there.
inline CSVImportWindowController* openedCSVImport(ProjectDocument& document)
{
    CSVImportWindowController* csv = nullptr;
    EXPECT_TRUE(waitUntil([&] {
        const auto open = document.findChildren<CSVImportWindowController*>(Qt::FindDirectChildrenOnly);
        csv = open.isEmpty() ? nullptr : open.front();
        return csv != nullptr;
    }));
    return csv;
}

// The CSV import window the import opened: its columns "Start" and "End" chosen, then Import.
inline void importCSVStartAndEnd(ProjectDocument& document)
{
    CSVImportWindowController* csv = openedCSVImport(document);
    ASSERT_NE(csv, nullptr);
    CSVImportViewController* view = csv->viewController();
    for (const auto& [popUp, title] : { std::pair { view->startTime, "Start" }, std::pair { view->endTime, "End" } }) {
        popUp->setCurrentIndex(popUp->findText(QString::fromLatin1(title)));
        emit popUp->activated(popUp->currentIndex());
    }
    view->importButton->click();
}

// A CSV file chosen with File ▸ Import ▸ CSV timeline…, imported with the columns its headers name.
inline void importCSVByItsHeaders(QMainWindow* window, ProjectDocument& document, const QString& file)
{
    importThroughTheMenu(window, "importCSV", file);
    CSVImportWindowController* csv = openedCSVImport(document);
    ASSERT_NE(csv, nullptr);
    csv->viewController()->importButton->click();
}

// The Highlight Report saved through its panel as `path`.
inline void saveHighlightReport(QMainWindow* window, const QString& path)
{
    window->findChild<QAction*>(QStringLiteral("csvHighlightReport"))->trigger();
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = visiblePanelNamed("csvSavePanel")) != nullptr; }));
    panel->selectFile(path);
    panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path); }));
}

// An XML file chosen with File ▸ Import ▸ XML timeline… and its open panel.
inline void importXMLThroughTheMenu(QMainWindow* window, const QString& file)
{
    importThroughTheMenu(window, "importXML", file);
}

inline QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

inline QStringList timelineState(const Timeline& timeline)
{
    QStringList state;
    for (const auto& row : timeline.storedRows())
        for (const auto& highlight : row->highlights())
            state << QStringLiteral("%1 %2-%3").arg(row->name()).arg(highlight->start()).arg(highlight->end());
    return state;
}

// Each highlight as its row, times to the millisecond, comment and events, in row order.
inline QStringList timelineContent(const Timeline& timeline)
{
    QStringList content;
    for (const auto& row : timeline.storedRows()) {
        for (const auto& highlight : row->highlights()) {
            QStringList events;
            for (const auto& event : highlight->events())
                events << event->name();
            content << QStringLiteral("%1 %2-%3 [%4] %5")
                           .arg(row->name(), QString::number(std::round(highlight->start() * 1000) / 1000, 'f', 3),
                               QString::number(std::round(highlight->end() * 1000) / 1000, 'f', 3),
                               events.join(QLatin1Char('|')), highlight->comment().value_or(QString()));
        }
    }
    return content;
}

} // namespace timelineimport
