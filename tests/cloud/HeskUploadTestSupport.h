#pragma once

#include "cloud/HeskUploadRow.h"
#include "export/ExportRow.h"
#include "platform/Dispatch.h"
#include "services/PowerManager.h"
#include "tests/cloud/HeskTestSupport.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <map>
#include <mutex>
#include <vector>

// Records what the rows show: every status text a row took, in order.
class RecordingRowDisplay : public ExportRowDisplay {
public:
    void showAndAddRow(std::shared_ptr<ExportRow> row) override
    {
        std::lock_guard lock(m_mutex);
        m_rows.push_back(std::move(row));
    }
    void reloadRow(const ExportRow* row, const QString& column) override
    {
        if (column != QLatin1String("status"))
            return;
        std::lock_guard lock(m_mutex);
        m_statuses[row].push_back(row->status());
    }
    bool removeRow(const ExportRow* row) override
    {
        std::lock_guard lock(m_mutex);
        return std::erase_if(m_rows, [row](const auto& listed) { return listed.get() == row; }) > 0;
    }
    std::vector<QString> statuses(const ExportRow* row) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_statuses.find(row);
        return found == m_statuses.end() ? std::vector<QString>() : found->second;
    }
    std::vector<std::shared_ptr<ExportRow>> rows() const
    {
        std::lock_guard lock(m_mutex);
        return m_rows;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<ExportRow>> m_rows;
    std::map<const ExportRow*, std::vector<QString>> m_statuses;
};

// The meta an upload form hands to a row.
inline QJsonObject heskUploadMeta(const QString& name = QStringLiteral("Final third"))
{
    return QJsonObject { { "name", name }, { "description", "Pressing" }, { "organisation", "organisations/12" },
        { "folder", "filesFolders/4" }, { "users", QJsonArray { "users/7" } }, { "groups", QJsonArray() },
        { "sendNotifications", true } };
}

// Logged in over a plain-HTTP service of the test, with rows shown on a recording display and no waits between
// retries. Every row a test made is removed at its end, so the upload group is empty for the next.
class HeskUploadTest : public HeskTest {
protected:
    void SetUp() override
    {
        HeskTest::SetUp();
        ExportRowDisplay::setShared(&display);
        HeskUploadRow::setDelaysForTesting({ 0, 0, 0 });
        HeskApi::shared().handleLoginReply(QJsonObject { { "token", "secret-token" }, { "object", heskPerson() } });
        // A hold given back by an earlier test goes a second later.
        ASSERT_TRUE(waitUntil([] { return PowerManager::holdCount() == 0; }));
    }
    void TearDown() override
    {
        for (const auto& row : display.rows())
            row->cancel();
        EXPECT_TRUE(waitUntil([] { return HeskApi::shared().serialUploadGroup().count() == 0; }));
        HeskUploadRow::setDelaysForTesting({});
        ExportRowDisplay::setShared(nullptr);
        HeskTest::TearDown();
    }

    // An exporter that writes `bytes` at once and reports the end as the video exporter does.
    static HeskUploadRow::ExportStarter writing(QByteArray bytes)
    {
        return [bytes](const QString& path, VideoExporter::ProgressHandler report) {
            writeTestFile(path, bytes);
            runOnMain([report] {
                report(nullptr, 0.5f);
                report(nullptr, 1);
            });
            return std::shared_ptr<VideoExporter>();
        };
    }

    std::shared_ptr<HeskUploadRow> makeRow(const QByteArray& bytes, const QJsonObject& meta = heskUploadMeta())
    {
        return HeskUploadRow::create(meta.value("name").toString(), meta, writing(bytes));
    }

    static bool holdsGivenBack()
    {
        return waitUntil([] { return PowerManager::holdCount() == 0; });
    }

    RecordingRowDisplay display;
};
