#pragma once

#include "cloud/HeskJson.h"

#include <QJsonObject>
#include <QString>

#include <memory>

// A folder of an organisation; the folders of one organisation form a flat list.
struct HeskFolder {
    QString _id;
    QString name;

    // The pop-up tag of the folder (HeskJson::number of its identifier).
    qint64 number() const { return HeskJson::number(_id); }

    // Nothing unless "_id" and "name" are texts.
    static std::shared_ptr<HeskFolder> fromJson(const QJsonObject& object)
    {
        auto folder = std::make_shared<HeskFolder>();
        if (!HeskJson::requiredTexts(object, { { "_id", &folder->_id }, { "name", &folder->name } }))
            return nullptr;
        return folder;
    }
};
