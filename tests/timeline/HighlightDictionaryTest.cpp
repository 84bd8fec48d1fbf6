/*
 * Checks the two dictionary forms of a highlight and the readers that turn them back into objects.
 * The basic form holds name, colour, times, comment and events, and Highlight::fromDictionary()
 * reads it into a given row. The transfer form from toDictionary() adds the angle layout, still
 * frames, drawings and document location, each present only when there is something to carry.
 * Tests compare keys as well as values, since an absent key has a meaning of its own.
 */
#include "tests/common/DrawingTestSupport.h"
#include "tests/timeline/HighlightTestSupport.h"

#include "video/AngleLayout.h"

#include <QDir>

using HighlightDictionaryTest = HighlightFixture;

TEST_F(HighlightDictionaryTest, BasicFormRoundTrips)
{
    auto clip = highlight(corner, 10, 20, { QStringLiteral("Goal") }, { QStringLiteral("Shot") });
    clip->storeComment(QStringLiteral("Header"));
    const QVariantMap basic = clip->basicDictionary();
    EXPECT_EQ(basic.value("name").toString(), QStringLiteral("Corner"));
    // The colour is six upper-case hex digits without a leading "#".
    EXPECT_EQ(basic.value("color").toString(), QStringLiteral("FF0000"));
    EXPECT_EQ(basic.value("start").toDouble(), 10.0);
    EXPECT_EQ(basic.value("comment").toString(), QStringLiteral("Header"));
    const QVariantList events = basic.value("events").toList();
    ASSERT_EQ(events.size(), 2);
    // An untimed event is recognised by the missing "time" key, not by a zero, because zero is a
    // valid time.
    EXPECT_FALSE(events[0].toMap().contains("time"));
    EXPECT_EQ(events[1].toMap().value("time").toDouble(), 10.0);

    auto back = Highlight::fromDictionary(basic, corner);
    ASSERT_TRUE(back);
    // Name and colour match again because the copy is read into the same row, which supplies both.
    EXPECT_EQ(back->basicDictionary(), basic);
    // The events read back must point to the new highlight, not to the one the dictionary came
    // from.
    EXPECT_EQ(back->events()[1]->highlight.lock(), back);
    EXPECT_FALSE(back->highlightingUUID);

    const QVariantMap bare = highlight(corner, 1, 2)->basicDictionary();
    EXPECT_FALSE(bare.contains("comment"));
    EXPECT_FALSE(bare.contains("events"));
}

TEST_F(HighlightDictionaryTest, ReaderRefusesOrSkipsWhatItCannotRead)
{
    struct Case {
        const char* what;
        QVariantMap dictionary;
        const char* expected; // "start-end|events", nullptr: no highlight
    };
    const QVariantMap nameless { { "time", 3.0 } };
    const QVariantMap named { { "name", "Shot" } };
    // A start or end that is missing or given as text refuses the whole highlight, while a bad
    // event or comment costs just that part. Reversed times are swapped, so 12 and 7 become 7-12.
    const std::vector<Case> cases = {
        { "no end", { { "start", 1.0 } }, nullptr },
        { "start as text", { { "start", "1" }, { "end", 2.0 } }, nullptr },
        { "reversed", { { "start", 12 }, { "end", 7 } }, "7-12|" },
        { "nameless event skipped",
            { { "start", 0.0 }, { "end", 5.0 }, { "events", QVariantList { nameless, named } } }, "0-5|Shot" },
        { "events not a list", { { "start", 0.0 }, { "end", 5.0 }, { "events", "Shot" } }, "0-5|" },
        { "comment not a text", { { "start", 0.0 }, { "end", 5.0 }, { "comment", 4 } }, "0-5|" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        auto read = Highlight::fromDictionary(each.dictionary, corner);
        ASSERT_EQ(read != nullptr, each.expected != nullptr);
        if (!read)
            continue;
        EXPECT_EQ(QStringLiteral("%1-%2|%3").arg(read->start()).arg(read->end()).arg(eventTexts(*read).join(',')),
            QString::fromLatin1(each.expected));
        EXPECT_FALSE(read->comment());
    }
}

TEST_F(HighlightDictionaryTest, TransferFormCarriesAnnotationsOnlyWhenThereAreSome)
{
    auto clip = highlight(corner, 10, 20);
    QVariantMap plain = clip->toDictionary();
    for (const char* key : { "angleLayout", "animatedDrawingInAngle", "animatedDrawing", "stillFramesInAngle",
             "stillFrames", "detectedSport", "detectedSportVersion", "document" })
        EXPECT_FALSE(plain.contains(key)) << key;
    EXPECT_EQ(plain.value("start"), clip->basicDictionary().value("start"));

    auto layout = std::make_shared<AngleLayout>();
    clip->setPinnedAngleLayout(layout);
    auto frame = std::make_shared<StillFrameTimeRange>();
    frame->start = MediaTime(12, 1);
    frame->duration = MediaTime(2, 1);
    frame->uuid = QUuid::createUuid();
    // The second angle has an empty list of frames, and the drawings below get an empty one too.
    // Neither angle may show up in the transfer form, so each map keeps a single key.
    clip->mutableStillFramesInAngle() = { { layout->uuid, { frame } }, { QUuid::createUuid(), {} } };
    auto drawing = drawingOfLines(1);
    clip->mutableAnimatedDrawingInAngle() = AnimatedDrawingInAngle { { layout->uuid, drawing },
        { QUuid::createUuid(), std::make_shared<AnimatedDrawing>() } };

    const QVariantMap rich = clip->toDictionary();
    // Angle ids are written in upper case without braces, and the same text serves as value and as
    // map key, so a reader can match them directly.
    const QString layoutText = layout->uuid.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(rich.value("angleLayout").toString(), layoutText);
    EXPECT_EQ(rich.value("stillFramesInAngle").toMap().keys(), QStringList({ layoutText }));
    // The frames of the pinned angle also appear as a flat list beside the map by angle; the same
    // holds for "animatedDrawing" further down.
    const QVariantList frames = rich.value("stillFrames").toList();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].toMap().value("start").toDouble(), 12.0);
    EXPECT_EQ(frames[0].toMap().value("uuid").toString(), frame->uuid->toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(rich.value("animatedDrawingInAngle").toMap().keys(), QStringList({ layoutText }));
    EXPECT_EQ(rich.value("animatedDrawing").toList().size(), 1);

    const QString packagePath = QDir::temp().filePath(QStringLiteral("Match.qorl"));
    document->setFileUrl(packagePath);
    // The "document" key was absent above and appears once the document has a file URL.
    EXPECT_EQ(clip->toDictionary().value("document").toUrl(), QUrl::fromLocalFile(packagePath));

    auto readFrame = StillFrameTimeRange::fromDictionary(frames[0].toMap(), QString());
    ASSERT_TRUE(readFrame);
    // The time survives the trip through a plain number: 12/1 is written as 12.0 and reads back
    // equal to the original MediaTime.
    EXPECT_EQ(readFrame->start, frame->start);
    EXPECT_EQ(readFrame->uuid, frame->uuid);
    // A start by itself is not enough to make a still frame, so the reader returns nothing.
    EXPECT_FALSE(StillFrameTimeRange::fromDictionary({ { "start", 1.0 } }, QString()));
}
