#pragma once

#include "platform/KeyedCoding.h"

#include <QByteArray>

#include <memory>
#include <vector>

class KeyedUnarchiver;
class QMimeData;
class ReportItem;

// The keyed archive of a report item: the item's stored dictionary under "json", archived under the class of its
// kind ("Quorlane.ReportItemLabel", ...). Reading takes only those classes and the dictionary's plain types, and
// answers an item only when the dictionary's kind is the archived class's. The pasteboard holds, under
// "com.quorlane.reportItem", a keyed archive of the list of the copied items' archives in stack order (one type holds
// one data here); a lone item archive there reads as well.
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

    // More items than this on the pasteboard are not read.
    static constexpr qsizetype maximumPastedItems = 10000;

    // Nothing is written when no item can be archived.
    static void write(QMimeData& mime, const std::vector<std::shared_ptr<ReportItem>>& items);
    static bool hasItem(const QMimeData& mime);
    // The items of the pasteboard data, in order; entries that hold no usable item are skipped.
    static std::vector<std::shared_ptr<ReportItem>> items(const QByteArray& data);
    static std::vector<std::shared_ptr<ReportItem>> items(const QMimeData& mime);

private:
    std::shared_ptr<ReportItem> m_item;
};
