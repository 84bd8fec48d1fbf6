// A highlight's record written straight as text is byte for byte what Qt's JSON writer makes of the record, for the
// numbers and strings that differ most in how they are written; what it leaves to Qt it says so and leaves alone.
#include "timeline/HighlightJsonText.h"
#include "timeline/TimelineJsonFile.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Snapshot = TimelineJsonSnapshot::Highlight;

// Produces the expected bytes by building the JSON record and letting Qt write it in compact form,
// without spaces or line breaks.
QByteArray byQt(const Snapshot& highlight)
{
    return QJsonDocument(TimelineJsonFile::highlightRecord(highlight)).toJson(QJsonDocument::Compact);
}

// Fills in a snapshot directly, without a row or timeline. Comment and layout stay absent unless
// given, which is different from being given as empty text.
Snapshot highlight(double start, double end, std::vector<TimelineJsonSnapshot::Event> events = {},
    std::optional<QString> comment = std::nullopt, std::optional<QString> layout = std::nullopt)
{
    Snapshot made;
    made.start = start;
    made.end = end;
    made.events = std::move(events);
    made.comment = std::move(comment);
    made.angleLayout = std::move(layout);
    return made;
}

} // namespace

TEST(HighlightJsonText, WritesWhatQtWritesForEveryNumberAndString)
{
    // Half of a surrogate pair is not valid UTF-16 and has no proper UTF-8 form, so the text
    // writer has to replace it exactly as Qt does.
    const QString loneSurrogate = QString(QChar(0xd800)) + QStringLiteral("x");
    // The numbers sit where formatting tends to differ: a negative zero, switches to exponent
    // form, and a sum that is not exactly 0.3. 9007199254740993 is 2^53 + 1, which a double can't
    // hold, so it is rounded before it is ever written. The strings cover short escapes such as
    // \t, control characters without one, and characters outside the basic plane, which take two
    // UTF-16 units.
    const struct {
        const char* name;
        Snapshot highlight;
    } cases[] = {
        { "plain", highlight(12.5, 17.5, { { QStringLiteral("Left"), std::nullopt } }) },
        { "no events", highlight(0, 0) },
        { "timed events and a layout",
            highlight(1.04, 6.92, { { QStringLiteral("Goal"), 3.3 }, { QStringLiteral("Shot"), 0.0 } }, std::nullopt,
                QStringLiteral("5B1D3A2C-0000-4000-8000-00000000000A")) },
        { "whole, negative, tiny, huge and inexact numbers",
            highlight(-0.0, 1e16, { { QStringLiteral("a"), 1e-7 }, { QStringLiteral("b"), 0.1 + 0.2 },
                                      { QStringLiteral("c"), 1e300 }, { QStringLiteral("d"), -123456.789 },
                                      { QStringLiteral("e"), 5.0 }, { QStringLiteral("f"), 9007199254740993.0 },
                                      { QStringLiteral("g"), std::numeric_limits<double>::denorm_min() } }) },
        { "escapes", highlight(1, 2, { { QStringLiteral("say \"hi\" \\ there"), std::nullopt } },
                         QStringLiteral("tab\tnew\nline\rback\bfeed\f\x01\x1f\x7f end")) },
        { "beyond ASCII", highlight(1, 2, { { QStringLiteral("Tor für Müller"), std::nullopt } },
                              QStringLiteral("⚽ \U0001F945 ok")) },
        { "a lone surrogate", highlight(1, 2, {}, loneSurrogate) },
        { "empty texts", highlight(1, 2, { { QString(), std::nullopt } }, QString(), QString()) },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // The buffer starts with a bracket to show that append() adds to what is there. The
        // bracket is cut off again before the comparison.
        QByteArray text("[");
        ASSERT_TRUE(HighlightJsonText::append(text, each.highlight));
        EXPECT_EQ(text.mid(1).toStdString(), byQt(each.highlight).toStdString());
    }
}

TEST(HighlightJsonText, LeavesStillFramesDrawingsAndNumbersThatAreNotFiniteToQt)
{
    Snapshot stills = highlight(1, 2);
    stills.stillFramesInAngle = { { QStringLiteral("A"), QVariantList { 1.0 } } };
    Snapshot drawn = highlight(1, 2);
    // One angle is enough for a refusal, even though its list of drawings is empty.
    drawn.animatedDrawingInAngle = { { QStringLiteral("A"), QVariantList {} } };
    // JSON has no notation for NaN or infinity. The three cases put such a value in the start, in
    // the end and in an event's time, since each of them is written as a number.
    const Snapshot notFinite[] = { highlight(std::nan(""), 2), highlight(1, INFINITY),
        highlight(1, 2, { { QStringLiteral("x"), -INFINITY } }) };
    for (const Snapshot& each : { stills, drawn, notFinite[0], notFinite[1], notFinite[2] }) {
        // A refusal must leave the buffer as it was. A bad event time is found after start and
        // end, so anything written up to then must not remain, or a caller that falls back to Qt's
        // writer would add a full record behind a broken piece.
        QByteArray text("kept");
        EXPECT_FALSE(HighlightJsonText::append(text, each));
        EXPECT_EQ(text, "kept");
    }
}
