/*
 * Checks Preferences together with the UserDefaults store beneath it. A key is looked up in a
 * table of defaults that also fixes the kind of its value; plain values are stored as they are,
 * while hot keys, colours and connections pass through keyed archives. The fixture supplies that
 * store, so a test can plant a raw value below Preferences and read it from above, or set it above
 * and inspect the stored form. The cloud token takes another path, through SecretStore. The last
 * test works without the fixture and installs a store of its own.
 */
#include "capture/NetworkCameraConnection.h"
#include "capture/OutputFormat.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"
#include "services/HighlightPlayOrder.h"
#include "services/HotKey.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/services/PreferencesTestSupport.h"

#include <QColor>
#include <QFile>
#include <QSize>
#include <QStandardPaths>

using P = PreferenceIdentifier;

namespace {

using PreferencesTest = PreferencesFixture;

// The kind held in the QVariant is part of the expectation: 1.0, 1.0f and qlonglong(1) are three
// different answers.
struct DefaultCase {
    const char* key;
    QVariant expected;
};

// A complete keyed class whose decode ignores its input and succeeds whenever it is called. If
// such an archive is refused, the cause is therefore not a decoding error.
struct Intruder final : KeyedCoding {
    QString keyedClassName() const override { return QStringLiteral("Quorlane.Intruder"); }
    void encodeWithCoder(KeyedArchiver& coder) const override { coder.encode(QStringLiteral("x"), qint64(1)); }
    static std::shared_ptr<Intruder> decode(KeyedUnarchiver&) { return std::make_shared<Intruder>(); }
};

// Names the type next to the text, because a double and a float of value 1 print alike; here they
// read double(1) and float(1).
QString describe(const QVariant& value)
{
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(value.typeName()), value.toString());
}

} // namespace

TEST_F(PreferencesTest, tableHoldsEveryKeyOnce)
{
    // Adding a setting to the table or dropping one changes this count, here and in the sum below.
    EXPECT_EQ(Preferences::defaults().size(), 258);
    // The token is answered by the secret store, not by the plain file's registration domain.
    EXPECT_FALSE(store->registeredDefaults().contains(P::Hesk::HeskToken));
    // The 258 table entries less the token make 257; the built-in defaults are registered as well
    // but are counted apart from the table.
    EXPECT_EQ(store->registeredDefaults().size(), 258 - 1 + Preferences::builtInDefaults().size());
}

// Archived defaults are registered unpacked and packed at their first read: what the store then answers is the
// archive as it was always registered, byte for byte.
TEST_F(PreferencesTest, archivedDefaultsReadAsTheArchivesTheyStandFor)
{
    // The comparison is on raw bytes, so it also relies on archiving the same value twice giving
    // identical output.
    EXPECT_EQ(store->dataForKey(P::DrawingTool::Line::DrawingToolLineColorV2),
        KeyedArchiver::archivedData(QColor::fromRgbF(1, 0.5, 0, 1)).value());
    EXPECT_EQ(
        store->dataForKey(P::Capture::ipCaptureConnections), KeyedArchiver::archivedData(QVariantList {}).value());
    // Taken after two archived defaults have been read, so the loop also shows that reading them
    // left the unpacked values in the registered defaults.
    const QVariantMap registered = store->registeredDefaults();
    for (auto entry = Preferences::defaults().constBegin(); entry != Preferences::defaults().constEnd(); ++entry) {
        if (entry.key() != QLatin1String(P::Hesk::HeskToken)) {
            EXPECT_EQ(registered.value(entry.key()), entry.value()) << entry.key().toStdString();
        }
    }
}

TEST_F(PreferencesTest, freshAccountReadsTheDefaultsWithTheirKinds)
{
    // Expected values are written out here and not taken from the table, so an accidental change
    // to a default shows up. Keys with odd spellings are used as they are stored.
    const std::vector<DefaultCase> cases = {
        { P::General::skin, QStringLiteral("Dark") },
        { P::General::moveOrCopyVideo, QStringLiteral("Move video to project") },
        { P::General::showVideoControls, QStringLiteral("Auto") },
        { P::General::UUID, QString("") },
        { P::General::sendCrashReports, true },
        { P::General::closeDialogOnReturn, false },
        { P::General::crashCounter, qlonglong(0) },
        { P::Timeline::timelineGrowStartSeconds, 1.0 },
        { P::Timeline::videoResizeMaxSeconds, 10.0 },
        { P::Timeline::timelineAppearanceColor, QStringLiteral("Show highlights in colour") },
        { P::SearchReplace::Timeline::TimelineSearchReplaceSearcEvents, true },
        { P::SearchReplace::Global::GlobalSearchReplaceSearcEvents, true },
        { P::SearchReplace::Playlist::PlaylistSearchReplaceSearchGoupNames, true },
        { P::SearchReplace::Timeline::TimelineSearchReplaceSearchComments, false },
        { P::SearchReplace::Global::GlobalSearchReplaceLastPath,
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) },
        { P::Capture::ipCaptureTimeout, 5.0 },
        { P::Capture::Audio::captureEnabledAudioChannels, qlonglong(2) },
        { P::Capture::Output::captureOutputCodec, QStringLiteral("H.264/AVC") },
        { P::Playback::showMultiAngleDots, qlonglong(1) },
        { P::Playback::Main::volumeMainVideo, 1.0f },
        { P::Playback::Sub::playbackRateSubVideo, 1.0f },
        { P::Playback::Sub::subVideoOrderPlay, QStringLiteral("Row position in timeline, highlight start time") },
        { P::Overlay::Event::overlayShowEventsList, QVariantList {} },
        { P::Overlay::Highlight::overlayHighlightTextColor, QColor::fromRgbF(1, 1, 1, 1) },
        { P::Overlay::Comment::overlayCommentBackgroundColor, QColor::fromRgbF(0, 0, 0, 1) },
        { P::Timeline::Import::Opta::optaImportHomeTeamColor, QColor::fromRgbF(0, 1, 0, 1) },
        { P::Timeline::Import::SciSports::SciSportsImportAwayPlayerColor, QColor::fromRgbF(1, 0, 0, 1) },
        { P::Export::Video::videoExportSizeWidth, qlonglong(1280) },
        { P::Export::Video::videoExportDataRateKbps, qlonglong(2500) },
        { P::Export::Video::videoExportSize, false },
        { P::QorlRemote::QorlRemoteManualPort, qlonglong(43650) },
        { P::QorlRemote::QorlRemoteManualVideoPort, qlonglong(4365) },
        { P::WebHook::WebHookDeviceName, QStringLiteral("Quorlane") },
        { P::Hesk::HeskIncludeDrawings, false },
        { P::Hesk::HeskToken, QString("") },
        { P::Highlight::HighlightschemeLastDevice, QString("") },
        { P::Highlight::HighlightVariables, QVariantList {} },
        { P::DrawingTool::DrawingToolStillFrameDuration, 5.0 },
        { P::DrawingTool::Line::DrawingToolLineLineWidthV2, qlonglong(16) },
        { P::DrawingTool::Line::DrawingToolLineArrowTypeV2, qlonglong(3) },
        { P::DrawingTool::Line::DrawingToolLineAlphaV2, 0.8f },
        { P::DrawingTool::Line::DrawingToolLineColorV2, QColor::fromRgbF(1, 0.5, 0, 1) },
        { P::DrawingTool::Area::DrawingToolShapeAreaDrawTypeV2, qlonglong(3) },
        { P::DrawingTool::SpotLight::DrawingToolSpotlightFontFamilyNameV2, QStringLiteral("Verdana") },
        { P::DrawingTool::SpotLightConnector::DrawingToolSpotLightConnectorAnimateV2, true },
        { P::DrawingTool::MovePlayer::DrawingToolMovePlayerIntensityV2, 30.0f },
        { P::DrawingTool::CalloutPlayer::DrawingToolCalloutPlayerAlphaV2, 1.0f },
        { P::DrawingTool::Shape::Oval::DrawingToolShapeOval3DV2, false },
        { P::DrawingTool::Zoom::DrawingToolZoomDarkenV2, 0.2f },
        { P::DrawingTool::Pointer::DrawingToolPointerTypeV2, qlonglong(1) },
        { P::DrawingTool::Quadrant::DrawingToolQuadrantColor, QColor::fromRgbF(0, 0, 0, 1) },
        { P::DrawingTool::Quadrant::DrawingToolQuadrantColor3, QColor::fromRgbF(0, 0, 0, 0) },
        { P::DrawingTool::Quadrant::DrawingToolQuadrantAngle, 0.0f },
    };
    for (const DefaultCase& entry : cases) {
        SCOPED_TRACE(entry.key);
        ASSERT_TRUE(Preferences::defaults().contains(entry.key));
        // A caller's default of another kind shows that the answer comes from the table.
        const QVariant value = Preferences::get(entry.key, QVariant::fromValue(nullptr));
        // Compared on its own because QVariant equality converts between number types:
        // qlonglong(1) equals 1.0, so the value check below would let a wrong kind through.
        EXPECT_EQ(value.metaType(), entry.expected.metaType()) << describe(value).toStdString();
        EXPECT_EQ(value, entry.expected) << describe(value).toStdString();
    }
    // This default is the moment the table was built, which no fixed value in the list above could
    // match.
    EXPECT_EQ(Preferences::get(P::General::lastStartDateV2, QVariant()).toDateTime(), Preferences::tableBuildTime());
    EXPECT_EQ(Preferences::get(P::Capture::ipCaptureConnections, QVariant()), QVariant(QVariantList {}));
}

TEST_F(PreferencesTest, hotKeyDefaultsKeepTheirCodesFlagsAndTexts)
{
    // The archived default comes back as a HotKey object, or as nothing if it cannot be read, so
    // the ASSERT has to stand before the pointer-like accesses.
    const auto stop = Preferences::getHotKey(P::General::stopHighlightsHotKey);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->keyCode(), quint16(48));
    EXPECT_EQ(stop->modifierFlags(), 0u);
    EXPECT_EQ(stop->stringValue(), QStringLiteral("\u21E5 (tab)"));

    const auto marker = Preferences::getHotKey(P::General::addGlobalMarkerHotkey);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->keyCode(), quint16(67));
    EXPECT_EQ(marker->modifierFlags(), 0x200100u);
    EXPECT_EQ(marker->stringValue(), QStringLiteral("* (keypad)"));

    const auto end = Preferences::getHotKey(P::General::removeEndHighlightHotkey);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->keyCode(), quint16(53));
    EXPECT_EQ(end->stringValue(), QStringLiteral("ESC"));
}

TEST_F(PreferencesTest, keysOutsideTheTableAreNeitherReadNorWritten)
{
    // The stored spellings are the keys; the corrected ones are no keys at all.
    for (const char* key : { "TimelineSearchReplaceSearchEvents", "GlobalSearchReplaceSearchEvents",
             "PlaylistSearchReplaceSearchGroupNames", "addGlobalMarkerHotKey", "notASetting" }) {
        SCOPED_TRACE(key);
        // Planted directly in the store, so there is something to find. That get still answers
        // "caller" and getBool still answers true shows that the stored false was ignored.
        store->set(key, false);
        EXPECT_EQ(Preferences::get(key, QStringLiteral("caller")), QStringLiteral("caller"));
        EXPECT_TRUE(Preferences::getBool(key, true));
        // Without this, the value planted above would make hasStoredValue true whatever
        // Preferences::set did.
        store->removeObject(key);
        Preferences::set(key, QStringLiteral("value"));
        EXPECT_FALSE(store->hasStoredValue(key));
    }
}

TEST_F(PreferencesTest, typedGettersFallBackWhenTheKindDiffers)
{
    EXPECT_EQ(Preferences::get(P::Export::Video::videoExportSizeWidth, qlonglong(0)), QVariant(qlonglong(1280)));
    EXPECT_EQ(Preferences::getInt(P::Export::Video::videoExportSizeWidth, 0), 1280);
    EXPECT_TRUE(Preferences::getBool(P::General::sendCrashReports, false));
    // The default 1280 is not turned into a truth value. Two calls with opposite fallbacks are
    // needed: with true alone, a conversion of 1280 to true would pass as well.
    EXPECT_TRUE(Preferences::getBool(P::Export::Video::videoExportSizeWidth, true));
    EXPECT_FALSE(Preferences::getBool(P::Export::Video::videoExportSizeWidth, false));
    EXPECT_EQ(Preferences::getInt(P::General::skin, 7), 7);
    EXPECT_EQ(Preferences::getColor(P::General::skin, Qt::blue), QColor(Qt::blue));
    EXPECT_FLOAT_EQ(Preferences::getFloat(P::DrawingTool::Zoom::DrawingToolZoomLevelV2, 0), 2.0f);

    // A stored value of another kind goes through the store's conversions for the default's kind.
    store->set(P::Export::Video::videoExportSizeWidth, QStringLiteral("1920"));
    EXPECT_EQ(Preferences::getInt(P::Export::Video::videoExportSizeWidth, 0), 1920);
    store->set(P::General::skin, qint64(3));
    EXPECT_EQ(Preferences::getString(P::General::skin, QString()), QStringLiteral("3"));
}

TEST_F(PreferencesTest, plainValuesAreStoredAsTheyAre)
{
    Preferences::set(P::General::skin, QStringLiteral("Light"));
    Preferences::set(P::General::crashCounter, qlonglong(4));
    // 0.25 and the 12.5 below are exact in binary, so storing them cannot round them.
    Preferences::set(P::Playback::Main::volumeMainVideo, 0.25f);
    Preferences::set(P::Capture::ipCaptureTimeout, 12.5);
    Preferences::set(P::General::autoUpdates, false);
    const QDateTime accepted = QDateTime::fromSecsSinceEpoch(1700000000);
    Preferences::set(P::General::lastStartDateV2, accepted);

    EXPECT_EQ(store->objectForKey(P::General::skin), QStringLiteral("Light"));
    EXPECT_EQ(Preferences::getInt(P::General::crashCounter, 0), 4);
    EXPECT_FLOAT_EQ(Preferences::getFloat(P::Playback::Main::volumeMainVideo, 1), 0.25f);
    EXPECT_DOUBLE_EQ(Preferences::getDouble(P::Capture::ipCaptureTimeout, 0), 12.5);
    EXPECT_FALSE(Preferences::getBool(P::General::autoUpdates, true));
    EXPECT_EQ(Preferences::get(P::General::lastStartDateV2, QVariant()).toDateTime(), accepted);
}

TEST_F(PreferencesTest, objectValuesRoundTripThroughKeyedArchives)
{
    const HotKey recorded(QStringLiteral("\u2318K"), 40, 0x100000);
    Preferences::set(P::General::stopHighlightsHotKey, recorded);
    // The stored form is the archive's bytes, not the object, which shows that set did the
    // packing.
    EXPECT_EQ(store->objectForKey(P::General::stopHighlightsHotKey).typeId(), QMetaType::QByteArray);
    const auto hotKey = Preferences::getHotKey(P::General::stopHighlightsHotKey);
    ASSERT_TRUE(hotKey);
    EXPECT_EQ(hotKey->stringValue(), recorded.stringValue());
    EXPECT_EQ(hotKey->keyCode(), recorded.keyCode());
    EXPECT_EQ(hotKey->modifierFlags(), recorded.modifierFlags());

    const QColor teal = QColor::fromRgbF(0.0, 0.5, 0.5, 0.75);
    Preferences::set(P::Overlay::Event::overlayEventTextColor, teal);
    const QColor color = Preferences::getColor(P::Overlay::Event::overlayEventTextColor, Qt::black);
    // QColor keeps a component in 16 bits, so 0.5 becomes 32768 / 65535, about 0.500008. An exact
    // comparison would fail even with a perfect round trip.
    EXPECT_NEAR(color.greenF(), 0.5, 1e-4);
    EXPECT_NEAR(color.alphaF(), 0.75, 1e-4);

    // A list is stored element by element, each as its own archive.
    NetworkCameraConnection::registerKeyedClass();
    auto first = std::make_shared<NetworkCameraConnection>(
        QStringLiteral("Tribune"), QStringLiteral("rtsp://10.0.0.5/stream"), 25.0);
    first->selectedAudio = 2;
    // Has no frame rate, to show that an absent number comes back absent and not as zero.
    auto second = std::make_shared<NetworkCameraConnection>(
        QStringLiteral("Goal"), QStringLiteral("srt://10.0.0.6:9000"), std::nullopt);
    Preferences::set(P::Capture::ipCaptureConnections,
        QVariantList { KeyedCoding::toVariant(first), KeyedCoding::toVariant(second) });
    const auto stored = store->arrayForKey(P::Capture::ipCaptureConnections);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2);
    // The outer value is still an ordinary list; only its elements are archives. One archive
    // around the whole list would fail at arrayForKey.
    EXPECT_EQ(stored->at(0).typeId(), QMetaType::QByteArray);

    const QVariantList connections = Preferences::get(P::Capture::ipCaptureConnections, QVariant()).toList();
    ASSERT_EQ(connections.size(), 2);
    auto readFirst = KeyedCoding::fromVariantAs<NetworkCameraConnection>(connections.at(0));
    auto readSecond = KeyedCoding::fromVariantAs<NetworkCameraConnection>(connections.at(1));
    ASSERT_TRUE(readFirst && readSecond);
    // Decoding restores the stored identity. A connection given a fresh ID on each read could not
    // be matched with an earlier selection.
    EXPECT_EQ(readFirst->uniqueID, first->uniqueID);
    EXPECT_EQ(readFirst->url, first->url);
    EXPECT_EQ(readFirst->fps, std::optional<double>(25.0));
    EXPECT_EQ(readFirst->selectedAudio, 2);
    EXPECT_EQ(readSecond->name, QStringLiteral("Goal"));
    EXPECT_EQ(readSecond->fps, std::nullopt);
    // The test never chose an output format, so this is what a connection answers by itself after
    // a round trip.
    EXPECT_EQ(readSecond->selectedOutputFormat()->name, QStringLiteral("HD 720"));

    // A QStringList goes in, but a QVariantList of strings comes out, so callers should not expect
    // the same list type back.
    Preferences::set(P::Overlay::Event::overlayShowEventsList,
        QStringList { QStringLiteral("Goal"), QStringLiteral("Shot"), QStringLiteral("Foul") });
    EXPECT_EQ(store->arrayForKey(P::Overlay::Event::overlayShowEventsList)->size(), 3);
    EXPECT_EQ(Preferences::get(P::Overlay::Event::overlayShowEventsList, QVariant()),
        QVariant(QVariantList { QStringLiteral("Goal"), QStringLiteral("Shot"), QStringLiteral("Foul") }));
}

TEST_F(PreferencesTest, unreadableArchivesGiveEmptyValues)
{
    const QByteArray valid = KeyedArchiver::archivedData(QColor(Qt::red)).value();
    const QByteArray garbage("not an archive");

    // One unreadable element empties the whole list; the valid red beside it is not returned
    // alone. The result is a list because a list was stored, although this key's default is a
    // colour.
    store->set(P::Overlay::Highlight::overlayHighlightTextColor, QVariantList { valid, garbage });
    EXPECT_EQ(
        Preferences::get(P::Overlay::Highlight::overlayHighlightTextColor, QVariant()), QVariant(QVariantList {}));

    // A single unreadable archive gives an empty QByteArray. Neither the default colour nor the
    // caller's fallback takes its place, so a caller has to check the kind it receives.
    store->set(P::Overlay::Highlight::overlayHighlightTextColor, garbage);
    EXPECT_EQ(Preferences::get(P::Overlay::Highlight::overlayHighlightTextColor, QVariant()), QVariant(QByteArray()));

    store->set(P::Overlay::Event::overlayShowEventsList, QVariantList { QByteArray("junk") });
    EXPECT_EQ(Preferences::get(P::Overlay::Event::overlayShowEventsList, QVariant()), QVariant(QVariantList {}));

    // A class outside the settings' allow-list is not decoded, even when the process knows it.
    KeyedClassRegistry::shared().registerClass<Intruder>(QStringLiteral("Quorlane.Intruder"));
    store->set(P::Overlay::Highlight::overlayHighlightTextColor,
        KeyedArchiver::archivedData(std::make_shared<Intruder>()).value());
    EXPECT_EQ(Preferences::get(P::Overlay::Highlight::overlayHighlightTextColor, QVariant()), QVariant(QByteArray()));

    // A value that cannot be archived stores nothing and keeps what was there.
    Preferences::set(P::General::stopHighlightsHotKey, QVariant::fromValue(QSize(1, 2)));
    // With nothing stored, the getter still answers with the default hot key, so the failed set
    // did not leave the setting empty.
    EXPECT_TRUE(Preferences::getHotKey(P::General::stopHighlightsHotKey));
    EXPECT_FALSE(store->hasStoredValue(P::General::stopHighlightsHotKey));
}

TEST_F(PreferencesTest, resetWritesDefaultsBackButKeepsIdentityAndConditions)
{
    // The values set here differ from their defaults, so a reset that skipped a key would show.
    // UUID and the two accepted-conditions entries are the ones expected to survive.
    Preferences::set(P::General::skin, QStringLiteral("Light"));
    Preferences::set(P::General::UUID, QStringLiteral("5C1F0D0A-1111-2222-3333-444455556666"));
    Preferences::set(P::General::acceptedGeneralConditionsVersion, qlonglong(3));
    Preferences::set(P::General::acceptedGeneralConditionsDate, QStringLiteral("2026-01-01"));
    Preferences::set(P::General::lastStartDateV2, QDateTime::fromSecsSinceEpoch(1000));
    Preferences::set(P::Export::Video::videoExportSizeWidth, qlonglong(1920));
    Preferences::set(P::Overlay::Event::overlayEventTextColor, QColor(Qt::blue));
    Preferences::set(P::Hesk::HeskToken, QStringLiteral("token-value"));
    // Lies outside the table. The reset works through known settings and does not clear the store,
    // so this entry must still be there afterwards.
    store->set("someOtherKey", QStringLiteral("kept"));

    Preferences::resetToDefaults();

    EXPECT_EQ(Preferences::get(P::General::skin, QVariant()), QStringLiteral("Dark"));
    EXPECT_EQ(Preferences::getInt(P::Export::Video::videoExportSizeWidth, 0), 1280);
    EXPECT_EQ(Preferences::getColor(P::Overlay::Event::overlayEventTextColor, Qt::black), QColor::fromRgbF(1, 1, 1, 1));
    EXPECT_EQ(Preferences::get(P::General::lastStartDateV2, QVariant()).toDateTime(), Preferences::tableBuildTime());
    EXPECT_EQ(Preferences::get(P::General::UUID, QVariant()), QStringLiteral("5C1F0D0A-1111-2222-3333-444455556666"));
    EXPECT_EQ(Preferences::getInt(P::General::acceptedGeneralConditionsVersion, 0), 3);
    EXPECT_EQ(Preferences::get(P::General::acceptedGeneralConditionsDate, QVariant()), QStringLiteral("2026-01-01"));
    // The token lives in the secret store, so the reset has to reach there too; clearing the plain
    // store alone would leave "token-value" readable.
    EXPECT_EQ(Preferences::get(P::Hesk::HeskToken, QVariant()), QString(""));
    EXPECT_EQ(store->objectForKey("someOtherKey"), QStringLiteral("kept"));
    // Defaults are written, not removed.
    EXPECT_TRUE(store->hasStoredValue(P::General::skin));
}

TEST_F(PreferencesTest, cloudTokenNeverReachesThePlainSettingsFile)
{
    const QString key = P::Hesk::HeskToken;
    Preferences::set(key, QStringLiteral("fresh-token"));
    EXPECT_FALSE(store->hasStoredValue(key));
    // Comparing inside EXPECT_TRUE keeps the token out of the failure message, which EXPECT_EQ
    // would print in full.
    EXPECT_TRUE(Preferences::get(key, QVariant()) == QStringLiteral("fresh-token"));

    // A token an earlier version left in the plain file moves to the secret store on first read.
    store->set(key, QStringLiteral("legacy-token"));
    // The secret store already holds "fresh-token" at this point, so a copy found in the plain
    // store wins over it and replaces it.
    EXPECT_TRUE(Preferences::get(key, QVariant()) == QStringLiteral("legacy-token"));
    EXPECT_FALSE(store->hasStoredValue(key));
    EXPECT_TRUE(SecretStore::shared().readSecret(key) == QStringLiteral("legacy-token"));
    // Gives the file an ordinary entry to hold, so the search below runs on a file with real
    // content.
    Preferences::set(P::Hesk::HeskEmail, QStringLiteral("analyst@example.org"));
    // Changes may still be only in memory; the file is read after they have been written out.
    ASSERT_TRUE(store->synchronize());
    QFile file(store->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("legacy-token"));

    Preferences::remove(key);
    EXPECT_FALSE(SecretStore::shared().readSecret(key).has_value());
    // With both places empty, the answer is the table's default, an empty text, and not the
    // caller's invalid QVariant.
    EXPECT_EQ(Preferences::get(key, QVariant()), QString(""));
}

TEST_F(PreferencesTest, builtInCipherKeysAreOverridableSettings)
{
    const QString key = P::Cipher::ReportReadOnlyCipherKey;
    const QString builtIn = Preferences::getString(key, QString());
    // The override below has the same 32 characters, so it keeps the length that the built-in
    // value has.
    EXPECT_EQ(builtIn.size(), 32);
    EXPECT_EQ(Preferences::getString(P::Cipher::HighlightschemeReadOnlyCipherKey, QString()).size(), 32);
    EXPECT_EQ(Preferences::getString(P::Cipher::HeskLoginReplyCipherKey, QString()).size(), 32);

    Preferences::set(key, QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(Preferences::getString(key, QString()), QStringLiteral("0123456789abcdef0123456789abcdef"));
    // Only the override is taken away. The built-in value was never overwritten, so it answers
    // again without being written back.
    store->removeObject(key);
    EXPECT_TRUE(Preferences::getString(key, QString()) == builtIn);
}

TEST_F(PreferencesTest, playOrderFollowsTheStoredTextExactly)
{
    // Nothing is stored yet, so the default "Row position in timeline, highlight start time"
    // applies. It ends in almost the same words, but only the whole text counts.
    EXPECT_FALSE(HighlightPlayOrder::fromPreference());
    Preferences::set(P::Playback::Sub::subVideoOrderPlay, QStringLiteral("Highlight start time"));
    EXPECT_TRUE(HighlightPlayOrder::fromPreference());
    // Differs from the accepted text in its first letter alone: the comparison respects case.
    Preferences::set(P::Playback::Sub::subVideoOrderPlay, QStringLiteral("highlight start time"));
    EXPECT_FALSE(HighlightPlayOrder::fromPreference());
}

TEST(PreferencesRegistrationTest, storeThatMissedStartUpStillAnswersWithTheTable)
{
    QTemporaryDir folder;
    // A bare store on which nothing has registered the defaults, unlike one prepared at start-up.
    auto store = std::make_shared<UserDefaults>(folder.filePath("Quorlane.defaults"));
    UserDefaults::setStandardForTesting(store);
    EXPECT_EQ(Preferences::getInt(P::Export::Video::videoExportSizeWidth, 0), 1280);
    // Must follow the getter above, whose read registers the table. It asked for the export width,
    // yet skin is present too, so the registration is not limited to the requested key.
    EXPECT_TRUE(store->registeredDefaults().contains(P::General::skin));
    // Takes the test's store out of use before its temporary folder is removed at the end of the
    // test, so later tests do not inherit it.
    UserDefaults::setStandardForTesting(nullptr);
}
