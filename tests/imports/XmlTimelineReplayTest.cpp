#include "imports/TimelineXMLParser.h"
#include "imports/iStatVBallXMLParser.h"
#include "tests/common/FuzzInputs.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineXMLInstances.h"
#include "widgets/SkinnedAlert.h"

#include <QTimer>

#include <gtest/gtest.h>

// The fuzzer's seeds and every input it failed on, through both XML readers into a timeline of their own, written
// back out and read again. A seed is taken when either reader finds highlights in it.
TEST(XmlTimelineReplay, EveryFuzzedInputReadsOrIsRefused)
{
    // The group question of a seed is answered Yes.
    SkinnedAlert::setTestResponder(
        [](SkinnedAlert& alert) { QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); }); });
    replayFuzzInputs("xml-timeline", [](const QByteArray& bytes) {
        bool taken = false;
        for (const XMLTimelineResult& result :
            { TimelineXMLParser::read(bytes).result, iStatVBallXMLParser::read(bytes).result }) {
            auto timeline = Timeline::create(nullptr);
            TimelineXMLInstances::importXML(*timeline, result, true, true, 0);
            const auto again = TimelineXMLParser::read(TimelineXMLInstances::exportXML(*timeline, false));
            EXPECT_FALSE(again.error);
            EXPECT_EQ(again.result.rows->size(), timeline->storedRows().size());
            taken = taken || (result.highlights && !result.highlights->empty());
        }
        return taken;
    });
    SkinnedAlert::setTestResponder({});
}
