/*
 * Archives list entries through a small writer class and reads them back as
 * WebHookWhiteBlackListItemDecode, which takes over because both share one archived class name.
 * The first test checks what becomes of good, absent and wrongly typed fields, the second that a
 * decoded entry cannot be archived again. Both register the decoding class before they unarchive.
 */
#include "webserver/WebHookWhiteBlackListItemDecode.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <gtest/gtest.h>

namespace {

// An entry as an earlier version archived it, with whatever its two fields held.
class ArchivedEntry final : public KeyedCoding {
public:
    explicit ArchivedEntry(QVariantMap fields)
        : m_fields(std::move(fields))
    {
    }
    // The name in the archive, not the C++ type that wrote it, links an entry to its reader, so
    // this returns the decoder's name.
    QString keyedClassName() const override
    {
        return QString::fromLatin1(WebHookWhiteBlackListItemDecode::archivedClassName);
    }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        // A key absent from the map is not written at all, which keeps "keys missing" apart from a
        // field that holds null.
        for (auto field = m_fields.begin(); field != m_fields.end(); ++field)
            coder.encodeObject(field.key(), field.value());
    }

private:
    QVariantMap m_fields;
};

// The first test's last check leaves the added name out, and the same data is then refused.
KeyedUnarchiver::ClassNames allowed()
{
    auto classes = KeyedUnarchiver::foundationClasses();
    classes.insert(QString::fromLatin1(WebHookWhiteBlackListItemDecode::archivedClassName));
    return classes;
}

} // namespace

TEST(WebHookWhiteBlackListItemDecode, ReadsNameAndIdentityAsTextsOnly)
{
    WebHookWhiteBlackListItemDecode::registerKeyedClass();
    struct Case {
        const char* what;
        QVariantMap fields;
        QString displayName;
        QString deviceID;
    };
    // QVariant itself would convert the 7 to the text "7"; the empty result expected here shows
    // that the decoder takes texts and converts nothing.
    const Case cases[] = {
        { "both texts", { { "displayName", "Analysis Mac" }, { "deviceID", "4F2A-77" } }, "Analysis Mac", "4F2A-77" },
        { "keys missing", {}, "", "" },
        { "a number and a date", { { "displayName", 7 }, { "deviceID", QDateTime::fromSecsSinceEpoch(0) } }, "", "" },
        { "null and text", { { "displayName", QVariant::fromValue(nullptr) }, { "deviceID", "id" } }, "", "id" },
    };
    QVariantList list;
    for (const Case& each : cases)
        list.append(KeyedCoding::toVariant(std::make_shared<ArchivedEntry>(each.fields)));
    const auto data = KeyedArchiver::archivedData(QVariant(list));
    ASSERT_TRUE(data);
    const auto read = KeyedUnarchiver::unarchivedObject(*data, allowed());
    ASSERT_TRUE(read) << read.error().what();
    const QVariantList entries = read->toList();
    // Entries are matched to cases by position, so the sizes must agree before cases[index] is
    // read.
    ASSERT_EQ(entries.size(), qsizetype(std::size(cases)));
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const Case& expected = cases[index];
        SCOPED_TRACE(expected.what);
        const auto entry = KeyedCoding::fromVariantAs<WebHookWhiteBlackListItemDecode>(entries[index]);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->displayName(), expected.displayName);
        EXPECT_EQ(entry->deviceID(), expected.deviceID);
        EXPECT_EQ(
            entry->item(false), (WebHookWhiteBlackListItem { 0, expected.displayName, expected.deviceID, false }));
    }

    // Not admitted unless the reader names the class.
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObject(*data, KeyedUnarchiver::foundationClasses()));
}

TEST(WebHookWhiteBlackListItemDecode, WritingOneFailsTheArchiveWithItsMessage)
{
    WebHookWhiteBlackListItemDecode::registerKeyedClass();
    const auto data = KeyedArchiver::archivedData(QVariant(QVariantList {
        KeyedCoding::toVariant(std::make_shared<ArchivedEntry>(QVariantMap { { "deviceID", "id" } })) }));
    ASSERT_TRUE(data);
    const auto entry = KeyedUnarchiver::unarchivedObject(*data, allowed());
    ASSERT_TRUE(entry);
    // The front of the list is now the decoded object, no longer the ArchivedEntry written above,
    // so the same class name that archived well before fails here.
    const auto written = KeyedArchiver::archivedData(entry->toList().front());
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code(), KeyedArchiveErrorCode::EncodingFailed);
    EXPECT_TRUE(written.error().localizedDescription().contains(
        QLatin1String("Tried using WebHookWhiteBlackListItemDecode as encoder. Should not be used anymore!!!")));
}
