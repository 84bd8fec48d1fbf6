#pragma once

#include "platform/KeyedCoding.h"

#include <QByteArray>

#include <memory>

class KeyedUnarchiver;
class QMimeData;
class ReportItem;

// The keyed archive of a report item: the item's stored dictionary under "json", archived under the class of its
// kind ("Quorlane.ReportItemLabel", ...). Reading takes only those classes and the dictionary's plain types, and
// answers an item only when the dictionary's kind is the archived class's. The pasteboard holds one such archive
// under "com.quorlane.reportItem".
class ReportItemArchive final : public KeyedCoding {
public:
    explicit ReportItemArchive(std::shared_ptr<ReportItem> item);
    const std::shared_ptr<ReportItem>& item() const { return m_item; }

    static void registerKeyedClasses();

    QString keyedClassName() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;

    // Empty when the item cannot be archived.
    static QByteArray archivedData(const std::shared_ptr<ReportItem>& item);
    // A new item, unselected and in no report; nothing for data that holds no usable item archive.
    static std::shared_ptr<ReportItem> item(const QByteArray& data);

    static void write(QMimeData& mime, const std::shared_ptr<ReportItem>& item);
    static bool hasItem(const QMimeData& mime);
    static std::shared_ptr<ReportItem> item(const QMimeData& mime);

private:
    std::shared_ptr<ReportItem> m_item;
};
