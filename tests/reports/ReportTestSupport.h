/*
 * Gives the report tests shared helpers: files written and read as raw bytes, small reports built
 * in memory, and a counter of change notices. Items enter a report through appendItem, so the
 * order of the calls is the stacking order. A counter has to be created before the change it
 * should see, as it counts only from then on.
 */
#pragma once

#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItem.h"
#include "reports/ReportItemLabel.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline QString reportType()
{
    return QString::fromLatin1(ReportDocument::typeName);
}

// A failed ASSERT returns from this helper only, so the calling test goes on.
inline void writeBytes(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

// A file that cannot be opened and an empty one both give an empty array.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A report without a document holding the given items, bottom first.
inline std::shared_ptr<Report> reportWith(const std::vector<std::shared_ptr<ReportItem>>& items)
{
    auto report = Report::create(nullptr);
    for (const auto& item : items)
        report->appendItem(item);
    return report;
}

// A plain label of the frame on top of the report's stack.
inline std::shared_ptr<ReportItemLabel> appendLabel(Report& report, QRectF frame, bool selected = false)
{
    auto item = ReportItemLabel::create(ReportItemShapeType::None);
    item->setPosition(frame.topLeft());
    item->setSize(frame.size());
    report.appendItem(item);
    item->setSelected(selected);
    return item;
}

inline QJsonObject jsonObject(const char* text)
{
    // Text that does not parse, or whose top level is an array, gives an empty object.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Counts the changes of each kind a report tells its observers while it lives.
struct ReportChangeCounter {
    explicit ReportChangeCounter(const std::shared_ptr<Report>& report)
        : report(report)
        , token(report->addChangeObserver([this](const ReportChange& change) {
            if (change.subject == ReportChange::Subject::results)
                ++results;
            if (change.subject == ReportChange::Subject::items)
                ++items;
        }))
    {
    }
    ~ReportChangeCounter() { report->removeChangeObserver(token); }
    // Copying is ruled out because the registered observer captures this object's address.
    ReportChangeCounter(const ReportChangeCounter&) = delete;
    ReportChangeCounter& operator=(const ReportChangeCounter&) = delete;

    // Keeps the report alive until the destructor has removed the observer.
    std::shared_ptr<Report> report;
    int token;
    int results = 0;
    int items = 0;
};
