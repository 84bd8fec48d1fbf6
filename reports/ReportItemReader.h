#pragma once

#include "reports/ReportItemType.h"

#include <QJsonObject>

#include <memory>

class ReportItem;

// Reads a stored item with the reader of the kind its "type" names.
struct ReportItemReader {
    // Nothing when "type" names no kind or that kind's reader refuses the dictionary.
    static std::shared_ptr<ReportItem> read(const QJsonObject& dictionary);
    // Also nothing when the stored kind is not `kind`.
    static std::shared_ptr<ReportItem> read(const QJsonObject& dictionary, ReportItemType kind);
};
