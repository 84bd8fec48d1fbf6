/*
 * Builds the project that the sub-video window tests share, and offers helpers to tag highlights,
 * find windows, seek and read frame numbers from a picture. SetUp() saves a new project in a
 * temporary folder, shows its windows, imports two angle videos one after the other and adds the
 * rows. Tests then call tag() and playSelectedHighlights() and reach the window through
 * windowOf(). TearDown() closes the document and lets the event loop run before the next test
 * starts.
 */
#pragma once

#include "app/ui/SubVideoWindowController.h"
#include "media/Player.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/SubVideo.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SubVideoView.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline QString indexed16s()
{
    return MediaFixtures::indexedMp4(16, QSize(320, 180));
}

// A saved project in its real window with two angles of the indexed video and the rows Goal, Goal's twin and Shot.
struct SubVideoWindows : ::testing::Test {
    // Declared before `document` and so destroyed after it; the folder is deleted with this
    // object, while the project saved inside it is in use until then.
    QTemporaryDir folder;
    std::shared_ptr<ProjectDocument> document;
    std::shared_ptr<Row> goal, shot;

    void SetUp() override
    {
        // May end SetUp() here with `document`, `goal` and `shot` still null. A derived SetUp()
        // has to check IsSkipped() before it goes on.
        SKIP_WITHOUT_FFMPEG();
        ASSERT_FALSE(indexed16s().isEmpty());
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::moveOrCopyVideo),
            QStringLiteral("Copy video to project"));
        // Clears values that earlier tests may have stored, so that the defaults apply unless a
        // test sets its own.
        Preferences::remove(QString::fromLatin1(PreferenceIdentifier::Playback::Sub::subVideoAutoPlay));
        Preferences::remove(QString::fromLatin1(PreferenceIdentifier::Playback::Sub::subVideoOrderPlay));
        document = std::make_shared<ProjectDocument>();
        // The result is an optional failure: no value means the save succeeded.
        ASSERT_FALSE(projecttest::saveAs(*document, folder.filePath(QStringLiteral("Match.Qorlproject"))).has_value());
        document->makeWindowControllers();
        document->showWindows();
        for (const char* name : { "wide.mp4", "close.mp4" }) {
            const QString video = folder.filePath(QString::fromLatin1(name));
            const QString source = angleVideo(video.endsWith(QLatin1String("close.mp4")) ? 1 : 0);
            ASSERT_FALSE(source.isEmpty());
            ASSERT_TRUE(QFile::copy(source, video));
            // Empty until the callback runs, then its result; this tells "not finished" from
            // "failed". Waiting inside the loop also fixes the order of the angles, with wide.mp4
            // first.
            std::optional<bool> imported;
            ASSERT_FALSE(AddVideoFiles::importVideoFile(*document, video, AddVideoFiles::Mode::newAngle,
                [&](bool success, const std::optional<DocumentFailure>&) { imported = success; }));
            ASSERT_TRUE(waitUntil([&] { return imported.has_value(); }));
            ASSERT_TRUE(*imported);
        }
        ASSERT_EQ(document->projectAngles().angles()->items.size(), 2u);
        goal = document->timeline()->addRow(QStringLiteral("Goal"), QColor(220, 60, 60), false);
        shot = document->timeline()->addRow(QStringLiteral("Shot"), QColor(60, 120, 220), false);
    }
    void TearDown() override
    {
        // A skipped or aborted SetUp() can leave no document to close.
        if (document) {
            document->close();
            document.reset();
        }
        spinEventLoop(50);
    }

    // The video of each of the two angles.
    virtual QString angleVideo(int index) const
    {
        (void)index;
        return indexed16s();
    }

    // Adds a highlight and selects it. Selections add up over several calls, so
    // playSelectedHighlights() takes all those tagged so far unless a test clears `selected`
    // again.
    std::shared_ptr<Highlight> tag(const std::shared_ptr<Row>& row, double start, double end)
    {
        auto added = row->addHighlight(std::make_shared<Highlight>(row, start, end));
        added->selected = true;
        return added;
    }
    // Recognises the layout by its shape, two positions in a grid two wide, and not by its title.
    // Returns null when the project has none.
    std::shared_ptr<AngleLayout> sideBySide() const
    {
        for (const auto& layout : document->projectAngles().angles()->layouts()->items)
            if (layout->positions.size() == 2 && layout->width == 2)
                return layout;
        return nullptr;
    }
    // Gives null when the sub-video's controller is of another type. titleOf() dereferences the
    // result unchecked, so it needs a sub-video with a real window.
    static SubVideoWindowController* windowOf(const SubVideo& subVideo)
    {
        return dynamic_cast<SubVideoWindowController*>(subVideo.windowController());
    }
    static QString titleOf(const SubVideo& subVideo) { return windowOf(subVideo)->window()->windowTitle(); }
};

// A highlight item of the project's playlist `list`, added at its end.
inline std::shared_ptr<PlaylistHighlight> appendPlaylistItem(
    ProjectDocument& document, Playlist& list, const QString& name, double start, double end)
{
    auto item = PlaylistHighlight::initHighlight(name, Qt::red, std::nullopt, nullptr, start, end, &document, nullptr,
        list.shared_from_this());
    // Works on a copy of the list and sets it as a whole. shared_from_this() above requires that a
    // shared_ptr already owns the playlist.
    auto items = list.highlights();
    items.push_back(item);
    list.setHighlights(items);
    return item;
}

// The index in one half of a side-by-side picture.
inline int indexIn(const QImage& picture, int half)
{
    // In a picture 640 wide, half 0 is cut from x = 0 and half 1 from x = 320.
    const int width = picture.width() / 2;
    return MediaFixtures::frameIndex(picture.copy(half * width, 0, width, picture.height()));
}

// Moves the window's play head `offset` seconds into entry `index` and waits until it is there.
inline bool seekIntoEntry(SubVideoView* view, size_t index, double offset)
{
    // Position in the window, not in the source video: an entry starting at 6 s with offset 1.5
    // gives 7.5. `index` must be within the list.
    const double target = view->highlights()[index]->start() + offset;
    view->setPosition(target);
    // Needs both conditions, because the current entry and the player's time may follow the seek
    // at different moments. The result is false if they are not met in time, so callers assert on
    // it.
    return waitUntil([&] {
        return view->currentHighlight() == view->highlights()[index]
            && std::abs(view->player()->currentTime().seconds() - target) < 0.05;
    });
}
