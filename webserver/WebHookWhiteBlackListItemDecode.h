#pragma once

#include "platform/KeyedCoding.h"
#include "services/WebHookWhiteBlackListItem.h"

#include <QString>

#include <memory>

class KeyedUnarchiver;

// A web-hook allow- or deny-list entry in the form earlier versions archived it: only read, never written (the
// lists live in the local database, `WebHookWhiteBlackList`). Made only by the unarchiver.
class WebHookWhiteBlackListItemDecode final : public KeyedCoding {
    struct Made { };

public:
    static constexpr const char* archivedClassName = "Quorlane.WebHookWhiteBlackListItemDecode";
    static constexpr const char* encodingError
        = "Tried using WebHookWhiteBlackListItemDecode as encoder. Should not be used anymore!!!";

    WebHookWhiteBlackListItemDecode(Made, QString displayName, QString deviceID);

    const QString& displayName() const { return m_displayName; }
    const QString& deviceID() const { return m_deviceID; }
    // The entry of the list `white` for the same Mac, as `WebHookWhiteBlackList::add` takes it.
    WebHookWhiteBlackListItem item(bool white) const { return { 0, m_displayName, m_deviceID, white }; }

    static void registerKeyedClass();
    // A missing key or a value that is not a text reads as empty text.
    static std::shared_ptr<WebHookWhiteBlackListItemDecode> decode(KeyedUnarchiver& coder);
    QString keyedClassName() const override { return QString::fromLatin1(archivedClassName); }
    // Fails the archive with `encodingError`: the form is never written.
    void encodeWithCoder(KeyedArchiver& coder) const override;

private:
    QString m_displayName;
    QString m_deviceID;
};
