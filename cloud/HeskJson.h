#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// The lenient reading rules of the team service's JSON: a member of the wrong kind counts as missing, a Boolean
// may come as the number 0 or 1, and a list keeps only the elements that read.
struct HeskJson {
    static std::optional<QString> text(const QJsonObject& object, const QString& key);
    static std::optional<double> number(const QJsonObject& object, const QString& key);
    static std::optional<QJsonObject> object(const QJsonObject& object, const QString& key);
    // Reads every required text member into its field; false, when one is missing, with the fields untouched.
    static bool requiredTexts(
        const QJsonObject& object, std::initializer_list<std::pair<const char*, QString*>> fields);
    // False unless the member is a JSON Boolean or a number exactly 0 or 1.
    static bool boolean(const QJsonObject& object, const QString& key);
    static std::optional<bool> booleanValue(const QJsonValue& value);

    // The records read from the member's array elements that are objects and read (`read` gives null for one
    // that does not); empty for anything but an array.
    template <typename Read> static auto list(const QJsonObject& object, const QString& key, Read read)
    {
        std::vector<std::invoke_result_t<Read, const QJsonObject&>> records;
        const QJsonValue member = object.value(key);
        if (!member.isArray())
            return records;
        for (const QJsonValue& element : member.toArray()) {
            if (!element.isObject())
                continue;
            if (auto record = read(element.toObject()))
                records.push_back(std::move(record));
        }
        return records;
    }

    // The signed whole number in the second non-empty "/" piece of an identifier ("org/12" is 12); 0 when there is
    // no such piece or it is not an optional sign followed by decimal digits within 64 bits.
    static qint64 number(const QString& identifier);
};
