/*
 * Checks how version texts are read and compared, and how facts about the bundle, the operating
 * system, the machine and its network become text. Most inputs are built in memory and passed
 * straight in, so exact results can be expected; where the real machine is asked, only the shape
 * or sign of the answer is checked. The registered bundle info and the default locale are shared
 * by the whole process, so the tests that change them set them back before they end.
 */
#include "platform/UserDefaults.h"
#include "services/FileVersionHeader.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SystemInformation.h"
#include "services/VersionNumber.h"
#include "tests/services/PreferencesTestSupport.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Mirrors the nesting that fileVersionHeader() produces, an object with name and version under
// each of two keys, so comparisons run on the same shape as a real header.
QJsonObject record(const QString& name, const QString& version, const QString& platform = QStringLiteral("macOS"))
{
    return QJsonObject {
        { QStringLiteral("application"), QJsonObject { { "name", name }, { "version", version } } },
        { QStringLiteral("platform"), QJsonObject { { "name", platform }, { "version", "Version 13.4.1 (22F82)" } } },
    };
}

Bundle bundle(const QString& shortVersion, const QString& build)
{
    return Bundle({ { "CFBundleShortVersionString", shortVersion }, { "CFBundleVersion", build } });
}
} // namespace

TEST(VersionNumber, ReadsMajorAndMinor)
{
    // A text that cannot be read gives (0, 0) as a whole, not the part that did parse: "2.x (1)"
    // loses its 2 as well. A bare "2.3" is unreadable while "2.3 (145)" gives (2, 3), an empty
    // piece between dots is skipped, and a fourth number spoils the text.
    const std::pair<const char*, VersionNumber> cases[] = {
        { "2.3.1 (145)", { 2, 3 } },
        { "2.3 (145)", { 2, 3 } },
        { "2.3.0", { 2, 3 } },
        { "10.0.7", { 10, 0 } },
        { "2..3.1", { 2, 3 } },
        { "unknown", { 0, 0 } },
        { "Unknown", { 0, 0 } },
        { "", { 0, 0 } },
        { "3", { 0, 0 } },
        { "2.3", { 0, 0 } },
        { "a.b.c", { 0, 0 } },
        { "2.3.4.5", { 0, 0 } },
        { "2.x (1)", { 0, 0 } },
    };
    for (const auto& [text, expected] : cases) {
        const VersionNumber number = VersionNumber::fromText(QString::fromUtf8(text));
        EXPECT_EQ(number.major, expected.major) << text;
        EXPECT_EQ(number.minor, expected.minor) << text;
    }
}

TEST(VersionNumber, NewerDocumentsAreThoseAboveTheRunningMajorAndMinor)
{
    // Only major and minor are compared. Against 2.3.9 (200) the document's 4 beats 3, and neither
    // the 9 nor the 200 counts; 2.4.1 and 2.4.0 both reduce to (2, 4), which is equal and so not
    // newer.
    const QJsonObject document = record("Quorlane", "2.4.0 (7)");
    EXPECT_TRUE(isWrittenByNewerVersion(document, "2.3.9 (200)"));
    // Major decides first: minor 9 is above 4, yet 2 beats 1.
    EXPECT_TRUE(isWrittenByNewerVersion(document, "1.9.0 (1)"));
    EXPECT_FALSE(isWrittenByNewerVersion(document, "2.4.1 (1)"));
    EXPECT_FALSE(isWrittenByNewerVersion(document, "2.4.0 (7)"));
    EXPECT_FALSE(isWrittenByNewerVersion(document, "3.0.0 (1)"));
    // A running version that cannot be read is (0, 0): every readable document is newer.
    EXPECT_TRUE(isWrittenByNewerVersion(document, "0.0.0 (0)"));

    // Unreadable or foreign records never count as newer.
    EXPECT_FALSE(isWrittenByNewerVersion(record("Quorlane", "unknown"), "2.3.9 (200)"));
    // With no third number and no build, "9.9" reads as (0, 0), which is below (2, 3).
    EXPECT_FALSE(isWrittenByNewerVersion(record("Quorlane", "9.9"), "2.3.9 (200)"));
    EXPECT_FALSE(isWrittenByNewerVersion(record("Other", "9.0.0 (1)"), "2.3.9 (200)"));
    EXPECT_FALSE(isWrittenByNewerVersion(QJsonObject(), "2.3.9 (200)"));
    // The array holds a plausible name and version, but only an object is accepted under
    // "application".
    EXPECT_FALSE(isWrittenByNewerVersion(
        QJsonObject { { "application", QJsonArray { "Quorlane", "9.0.0 (1)" } } }, "2.3.9 (200)"));
    // The platform that wrote it does not matter.
    EXPECT_TRUE(isWrittenByNewerVersion(record("Quorlane", "2.4.0 (7)", "Linux"), "2.3.9 (200)"));
}

TEST(VersionNumber, HeaderOfThisApplication)
{
    Bundle::registerMainInfo({ { "CFBundleShortVersionString", "2.3.1" }, { "CFBundleVersion", "145" } });
    const QJsonObject header = fileVersionHeader();
    // The header is already held by value, so the registered info can be cleared before the
    // checks, and later tests do not see 2.3.1.
    Bundle::registerMainInfo({});
    // QJsonObject returns its keys sorted, so these lists are alphabetical whatever the order of
    // insertion.
    EXPECT_EQ(header.keys(), (QStringList { "application", "platform" }));
    const QJsonObject application = header.value("application").toObject();
    const QJsonObject platform = header.value("platform").toObject();
    EXPECT_EQ(application.keys(), (QStringList { "name", "version" }));
    EXPECT_EQ(application.value("name"), "Quorlane");
    EXPECT_EQ(application.value("version"), "2.3.1 (145)");
    EXPECT_EQ(platform.value("name"), "Linux");
    EXPECT_TRUE(platform.value("version").toString().startsWith("Version "))
        << platform.value("version").toString().toStdString();
    // The header must carry the application name the comparison looks for, and its own version is
    // equal, not newer.
    EXPECT_FALSE(isWrittenByNewerVersion(header, "2.3.1 (145)"));
}

TEST(SystemInformation, BundleVersionsAndFallbacks)
{
    EXPECT_EQ(appVersionString(Bundle()), "0.0.0 (0)");
    EXPECT_EQ(appVersionString(bundle("2.3.1", "145")), "2.3.1 (145)");
    EXPECT_EQ(Bundle().displayName(), "Quorlane");
    // The value here is a number, not a string, and it is not converted: the build counts as
    // absent.
    EXPECT_EQ(Bundle({ { "CFBundleVersion", 145 } }).buildVersion(), std::nullopt);

    // The whole text has to be one signed integer, so "12a" gives 0 and not 12. The last entry has
    // 20 digits, beyond the qint64 maximum of about 9.2e18, and also gives 0 instead of a clamped
    // value.
    const std::pair<const char*, qint64> builds[] = {
        { "145", 145 },
        { "+7", 7 },
        { "-3", -3 },
        { "1.2", 0 },
        { "12a", 0 },
        { "", 0 },
        { "+", 0 },
        { "99999999999999999999", 0 },
    };
    for (const auto& [text, expected] : builds)
        EXPECT_EQ(buildNumber(bundle("1.0", text)), expected) << text;
    EXPECT_EQ(buildNumber(Bundle()), 0);
}

TEST(SystemInformation, OperatingSystemVersionText)
{
    // A patch number of zero is left out, giving 14.0, while 13.4.1 keeps its third part.
    EXPECT_EQ(osVersionString(14, 0, 0, "23A344"), "Version 14.0 (23A344)");
    EXPECT_EQ(osVersionString(13, 4, 1, "22F82"), "Version 13.4.1 (22F82)");
    EXPECT_TRUE(QRegularExpression(R"(^Version \d+\.\d+(\.\d+)? \(.+\)$)").match(osVersionString()).hasMatch());
}

TEST(SystemInformation, MachineFacts)
{
    EXPECT_TRUE(QRegularExpression(R"(^\d+/\d+ Cores$)").match(processorCountDescription()).hasMatch());
    const std::optional<QString> architecture = cpuArchitecture();
    ASSERT_TRUE(architecture.has_value());
    EXPECT_FALSE(architecture->isEmpty());
    // value_or(0) makes a missing answer fail as well, since 0 is not greater than 0.
    EXPECT_GT(freeDiskSpace("/").value_or(0), 0);
    EXPECT_EQ(freeDiskSpace("/no/such/folder/anywhere"), std::nullopt);
    EXPECT_TRUE(freeDiskSpaceDescription().contains(' '));
    // A machine without outside addresses gives an empty list, which passes both loops.
    for (const QString& address : localIPAddresses(false)) {
        EXPECT_FALSE(address.startsWith("fe80::")) << address.toStdString();
        EXPECT_NE(address, "127.0.0.1");
        EXPECT_NE(address, "::1");
    }
    // A colon occurs in IPv6 texts only, so with true the list must be down to IPv4.
    for (const QString& address : localIPAddresses(true))
        EXPECT_FALSE(address.contains(':')) << address.toStdString();
}

TEST(SystemInformation, ByteCountsInDecimalUnits)
{
    // A default-constructed QLocale copies the current default, which is put back at the end. The
    // decimal points and unit words expected below hold for US English.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Units step by 1000, not 1024. Kilobytes have no decimals (1499 is 1.499, shown as 1 KB),
    // megabytes and gigabytes show one here, terabytes two (1.23456 becomes 1.23), and a trailing
    // zero is dropped.
    const std::pair<qint64, const char*> cases[] = {
        { 0, "Zero KB" },
        { 1, "1 byte" },
        { 999, "999 bytes" },
        { 1000, "1 KB" },
        { 1499, "1 KB" },
        { 999'400, "999 KB" },
        { 1'200'000, "1.2 MB" },
        { 1'000'000, "1 MB" },
        { 512'300'000'000, "512.3 GB" },
        { 1'234'560'000'000, "1.23 TB" },
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(byteCountDescription(bytes), expected) << bytes;
    QLocale::setDefault(previous);
}

TEST(SystemInformation, DeviceIdentityIsDerivedOrStoredOnce)
{
    const ScopedSettingsStore settings;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString machineId = folder.filePath("machine-id");
    QFile file(machineId);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789abcdef0123456789abcdef\n");
    // QFile buffers its writes, so the file must be closed before deviceIdentifier() opens it by
    // path.
    file.close();

    const QString derived = deviceIdentifier(machineId);
    EXPECT_EQ(deviceIdentifier(machineId), derived);
    // The identity a machine has sent before stays the same from one release to the next.
    EXPECT_EQ(derived, QStringLiteral("823EAB0F-C095-4446-A686-2606143BC3CF"));
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$")
                    .match(derived)
                    .hasMatch())
        << derived.toStdString();
    // Hyphens and case are removed first, so an identifier that merely reformats the machine id
    // would be caught.
    EXPECT_FALSE(QString(derived).remove('-').toLower().contains("0123456789abcdef"));

    const QString key = PreferenceIdentifier::General::UUID;
    // With no stored value and no machine file, the next call has to create an identity and store
    // it under this key; the call after that must return the stored one.
    Preferences::remove(key);
    const QString stored = deviceIdentifier(folder.filePath("missing"));
    EXPECT_EQ(stored.size(), 36);
    EXPECT_EQ(Preferences::getString(key, QString()), stored);
    EXPECT_EQ(deviceIdentifier(folder.filePath("missing")), stored);
    Preferences::remove(key);
}

TEST(SystemInformation, PublicAddressAnswer)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> body;
        std::optional<int> status;
        bool failed;
        std::optional<QString> expected;
    };
    // An address comes out only when the request did not fail, the status is 200 and the body is a
    // JSON object with a string under "ip". Most later rows break one of these and keep the rest
    // valid.
    const Case cases[] = {
        { "address", QByteArray(R"({"ip": "203.0.113.7"})"), 200, false, QStringLiteral("203.0.113.7") },
        { "number", QByteArray(R"({"ip": 42})"), 200, false, std::nullopt },
        { "missing ip", QByteArray(R"({"address": "203.0.113.7"})"), 200, false, std::nullopt },
        { "array", QByteArray(R"(["203.0.113.7"])"), 200, false, std::nullopt },
        { "not JSON", QByteArray("203.0.113.7"), 200, false, std::nullopt },
        { "empty body", QByteArray(), 200, false, std::nullopt },
        { "no body", std::nullopt, 200, false, std::nullopt },
        { "status", QByteArray(R"({"ip": "203.0.113.7"})"), 404, false, std::nullopt },
        { "not HTTP", QByteArray(R"({"ip": "203.0.113.7"})"), std::nullopt, false, std::nullopt },
        { "error", QByteArray(R"({"ip": "203.0.113.7"})"), 200, true, std::nullopt },
    };
    for (const Case& c : cases) {
        // Counted for each case, because a completion that did not run would leave the answer
        // empty and pass unnoticed wherever nullopt is expected.
        int calls = 0;
        std::optional<QString> answer;
        fetchJSONCompletion(c.body, c.status, c.failed, [&](std::optional<QString> address) {
            ++calls;
            answer = address;
        });
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_EQ(answer, c.expected) << c.name;
    }
}
