#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// A project of an organisation that can be downloaded.
class HeskProject {
public:
    // Nothing unless "_id" and "name" are texts.
    static std::shared_ptr<HeskProject> fromJson(const QJsonObject& object);

    QString _id;
    QString name;
    // "First Last", or "Unknown" unless "owner" is an object of texts holding both names.
    QString owner;
    // From "log" in milliseconds since 1970 (UTC); absent when missing or not a number.
    std::optional<QDateTime> createdOn;
    std::optional<QDateTime> changedOn;
    // The mark of the project browser.
    bool selected = false;

    // A field by its name, for sorting tables; invalid for another name or an absent date.
    QVariant valueForKey(const QString& key) const;

private:
    HeskProject() = default;
};
