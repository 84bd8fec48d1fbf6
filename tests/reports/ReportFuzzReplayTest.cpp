// The fuzzers' seeds and reproducers, replayed through the readers they feed.

#include "reports/ReportFile.h"
#include "reports/ReportItem.h"
#include "reports/ReportItemArchive.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/FuzzInputs.h"
#include "tests/reports/ReportTestSupport.h"

#include <gtest/gtest.h>

TEST(ReportFuzzReplay, ReportFiles)
{
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    replayFuzzInputs("report-file", [](const QByteArray& bytes) {
        const auto contents = ReportFile::parse(bytes);
        if (!contents)
            return false;
        const auto report = reportWith({});
        EXPECT_TRUE(report->load(contents->dictionary));
        EXPECT_TRUE(report->data());
        if (contents->form != ReportFile::Form::otherJson) {
            EXPECT_FALSE(report->reportItems().empty());
        }
        return true;
    });
}

TEST(ReportFuzzReplay, ItemArchives)
{
    replayFuzzInputs("report-item-archive", [](const QByteArray& bytes) {
        const auto item = ReportItemArchive::item(bytes);
        if (!item)
            return false;
        EXPECT_EQ(ReportItemArchive::item(ReportItemArchive::archivedData(item))->dictionary(), item->dictionary());
        return true;
    });
}
