#pragma once

#include "platform/KeyedCoding.h"

#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class KeyedArchiver;
class KeyedUnarchiver;

// The screen of one companion-app device family: the area a board or report has on it in landscape and in
// portrait. The scheme editor keeps the last chosen one in the setting "HighlightschemeLastDevice" as a keyed
// archive ("displayName", "landscape", "portrait"; sizes in their "{w, h}" text form).
class iDeviceInformation final : public KeyedCoding {
public:
    static constexpr const char* archivedClassName = "Quorlane.iDeviceInformation";

    iDeviceInformation(QString displayName, QSizeF landscape, QSizeF portrait);

    const QString& displayName() const { return m_displayName; }
    QSizeF landscape() const { return m_landscape; }
    QSizeF portrait() const { return m_portrait; }
    // The landscape size for "landscape", else the portrait one.
    QSizeF size(const QString& orientation) const;

    // The known layouts, in menu order; built once.
    static const std::vector<std::shared_ptr<iDeviceInformation>>& devices();

    static void registerKeyedClass();
    // An archive without "displayName" gives the empty name; a missing or unreadable size gives 0 x 0.
    static std::shared_ptr<iDeviceInformation> decode(KeyedUnarchiver& coder);
    QString keyedClassName() const override { return QString::fromLatin1(archivedClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override;

private:
    QString m_displayName;
    QSizeF m_landscape;
    QSizeF m_portrait;
};
