/*
 * Covers the field colour record and the colour cube made from it, without any video. The record
 * maps times to lists of colours: the first tests look colours up by the nearest time, cut a piece
 * out and drop colours whose hue does not recur. The cube tests then follow a colour into a
 * 16-step lookup table and through the filter that makes the field transparent, and take dominant
 * colours from a frame. The last tests write records as keyed archives and read them back, both
 * with the project's own loader and with a separate Python reader.
 */
#include "platform/KeyedArchiver.h"
#include "platform/KeyedDictionary.h"
#include "services/ColorExtensions.h"
#include "video/AngleVideoFieldColor.h"
#include "video/AngleVideoFieldColorCube.h"
#include "video/DeviceContext.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Saturation and brightness stay in the middle, away from greys and from the black and
// full-brightness entries that the cube leaves opaque.
QColor ofHue(double hue)
{
    return QColor::fromHsvF(float(hue), 0.8f, 0.6f);
}

std::shared_ptr<AngleVideoFieldColor> recordWithKeys(const std::vector<double>& keys)
{
    // The red value counts the keys in the order given, not in sorted order: for 20, 10 the list
    // at 20 has red 0 and the one at 10 has red 1.
    auto record = std::make_shared<AngleVideoFieldColor>();
    int n = 0;
    for (double key : keys)
        record->items[key] = { QColor(n++, 0, 0) };
    return record;
}

// The red value marks which key a list came from.
int marker(const std::optional<std::vector<QColor>>& colors)
{
    // Markers start at 0, so -1 can stand for no result or an empty list.
    return colors && !colors->empty() ? colors->front().red() : -1;
}

TEST(FieldColorModel, NearestKeyLookupsAndAdd)
{
    struct Case {
        std::vector<double> keys;
        double time;
        int expected; // index of the key, -1 for nothing
    };
    const std::vector<Case> cases = {
        { { 0, 10 }, 5, 1 }, // equally near: the largest key wins
        { { 0, 10, 20 }, 5, 0 }, // equally near, the largest not among them: the smaller wins
        { { 0, 10, 20 }, 16, 2 },
        { { 300 }, -50, 0 }, // one entry, whatever the time
        { {}, 5, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(marker(recordWithKeys(c.keys)->colorsAt(c.time)), c.expected) << c.time;

    // Access by index follows ascending keys whatever the order of insertion, and an index out of
    // range, negative ones included, gives nothing.
    auto record = recordWithKeys({ 20, 10 });
    ASSERT_TRUE(record->colors(0));
    EXPECT_EQ(record->colors(0)->first, 10);
    EXPECT_EQ(record->colors(1)->first, 20);
    EXPECT_FALSE(record->colors(2));
    EXPECT_FALSE(record->colors(-1));

    AngleVideoFieldColor added;
    added.add({ Qt::green }, 5.0);
    added.add({ Qt::blue, Qt::red }, 5.0);
    ASSERT_EQ(added.items.size(), 1u);
    EXPECT_EQ(added.items[5.0], (std::vector<QColor> { Qt::green, Qt::blue, Qt::red }));
    // Keys are compared exactly, without a tolerance, so even this tiny difference makes a new
    // entry, while an equal key appends to the list that is there.
    added.add({ Qt::yellow }, 5.0000001);
    EXPECT_EQ(added.items.size(), 2u);
}

TEST(FieldColorModel, SubrangeMovesTheKeysBetweenTheNearestOnesToTheStartOfThePiece)
{
    auto record = recordWithKeys({ 5, 300, 600, 900 });
    record->customColors = true;
    record->colorDetectionVersion = 1;
    // The key nearest 310 is 300 and the one nearest 610 is 600. Both move by the start of the
    // piece: 300 - 310 = -10 and 600 - 310 = 290, so a key may be negative.
    auto piece = record->subrange(310, 610);
    ASSERT_NE(piece, nullptr);
    ASSERT_EQ(piece->items.size(), 2u);
    EXPECT_EQ(piece->items.begin()->first, -10);
    EXPECT_EQ(piece->items.begin()->second.front().red(), 1);
    EXPECT_EQ(piece->items.rbegin()->first, 290);
    EXPECT_TRUE(piece->customColors);
    EXPECT_EQ(piece->colorDetectionVersion, 1);

    // Both ends nearest one key, and a record of one entry: that entry at 0.
    for (const auto& [keys, from, to] : std::vector<std::tuple<std::shared_ptr<AngleVideoFieldColor>, double, double>> {
             { recordWithKeys({ 5, 300, 600 }), 280, 320 }, { recordWithKeys({ 600 }), 0, 10 } }) {
        // For 280 to 320 both ends are nearest 300. Moving it by the start would give 20, but a
        // single remaining entry is put at 0.
        auto single = keys->subrange(from, to);
        ASSERT_NE(single, nullptr);
        ASSERT_EQ(single->items.size(), 1u);
        EXPECT_EQ(single->items.begin()->first, 0);
    }
    EXPECT_EQ(AngleVideoFieldColor().subrange(0, 10), nullptr);
}

TEST(FieldColorModel, MatchHuesDropsOnlyWhenMoreThanThreeHuesRecur)
{
    const auto make = [](std::vector<double> hues) {
        AngleVideoFieldColor record;
        // Each entry pairs the hue under test with 0.9, which is in none of the lists of hues;
        // once colours are dropped, it has to go everywhere.
        for (size_t i = 0; i < hues.size(); ++i)
            record.items[double(i) * 300] = { ofHue(hues[i]), ofHue(0.9) };
        return record;
    };
    const auto colorCount = [](const AngleVideoFieldColor& record) {
        size_t count = 0;
        for (const auto& [key, colors] : record.items)
            count += colors.size();
        return count;
    };
    // Four entries, or one recurring hue, or three: nothing happens.
    for (const auto& hues : std::vector<std::vector<double>> {
             { 0.1, 0.2, 0.3, 0.4 }, { 0.3, 0.3, 0.3, 0.3, 0.3 }, { 0.1, 0.3, 0.5, 0.7, 0.3 } }) {
        auto record = make(hues);
        record.matchHues();
        // Two colours for each entry, so twice the number of hues means that nothing was dropped.
        EXPECT_EQ(colorCount(record), hues.size() * 2) << hues.size();
    }
    // The middle hues of the windows 0.2, 0.3, 0.4 and 0.5: every colour of another hue goes, the keys stay.
    auto record = make({ 0.1, 0.2, 0.3, 0.4, 0.5, 0.6 });
    record.matchHues();
    ASSERT_EQ(record.items.size(), 6u);
    // The outer hues 0.1 and 0.6 are never the middle of a window, so these two entries lose both
    // colours but remain as empty lists. The four between lose only their 0.9.
    EXPECT_TRUE(record.items[0].empty());
    EXPECT_TRUE(record.items[1500].empty());
    for (double key : { 300.0, 600.0, 900.0, 1200.0 })
        ASSERT_EQ(record.items[key].size(), 1u) << key;
    EXPECT_NEAR(hsbComponents(record.items[600].front()).hue, 0.3, 1e-4);
}

// The alpha of the cube's entry for the grid colour (r, g, b)/15.
float cubeAlpha(const AngleVideoFieldColorCube& cube, int r, int g, int b)
{
    // Red runs fastest, then green, then blue, with four floats for each entry and alpha last.
    // Pure green (0, 15, 0) is entry 240, so its alpha is at 240 * 4 + 3 = 963.
    return cube.cube[size_t(r + 16 * g + 256 * b) * 4 + 3];
}

TEST(FieldColorModel, CubesKeyTheHueWindowAndCloseColoursButNeverGreysOrFullChannels)
{
    EXPECT_EQ(AngleVideoFieldColorCube::make({}, 0, 0), nullptr);
    const QColor green = ofHue(0.30);
    auto cube = AngleVideoFieldColorCube::make({ green }, 5, 600);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->size, 16);
    // 16 * 16 * 16 entries of four floats.
    EXPECT_EQ(cube->cube.size(), 16384u);
    EXPECT_EQ(cube->start, 5);
    EXPECT_EQ(cube->end, 600);
    int keyedInWindow = 0;
    for (int b = 0; b < 16; ++b)
        for (int g = 0; g < 16; ++g)
            for (int r = 0; r < 16; ++r) {
                const HSBComponents hsb = hsbComponents(r / 15.0, g / 15.0, b / 15.0);
                const float alpha = cubeAlpha(*cube, r, g, b);
                const size_t entry = size_t(r + 16 * g + 256 * b) * 4;
                // Greys have hue 0, as has pure red. These entries, and those with no or full
                // brightness, keep their own colour and full alpha whatever the field colour is.
                if (hsb.hue == 0 || hsb.hue == 1 || hsb.brightness == 0 || hsb.brightness == 1) {
                    EXPECT_EQ(alpha, 1.0f) << r << " " << g << " " << b;
                    EXPECT_EQ(cube->cube[entry], float(r / 15.0));
                } else if (hsb.hue >= 0.29 + 1e-4 && hsb.hue <= 0.44 - 1e-4) {
                    // For the hue 0.30 the window runs from 0.29 to 0.44; the condition leaves out
                    // 1e-4 at both ends so that rounding cannot decide. A keyed entry has its
                    // colour cleared along with its alpha.
                    EXPECT_EQ(alpha, 0.0f) << r << " " << g << " " << b;
                    EXPECT_EQ(cube->cube[entry + 1], 0.0f);
                    ++keyedInWindow;
                }
            }
    // Without this, the loop would also pass if no grid colour fell into the window.
    EXPECT_GT(keyedInWindow, 100);
    EXPECT_EQ(cubeAlpha(*cube, 0, 15, 0), 1.0f); // hue 1/3 but brightness 1
    EXPECT_EQ(cubeAlpha(*cube, 12, 2, 2), 1.0f); // a red shirt

    // A grey keys the hues 0.02 ... 0.14 and its own neighbourhood, never its own greys.
    auto grey = AngleVideoFieldColorCube::make({ QColor::fromRgbF(7 / 15.0f, 7 / 15.0f, 7 / 15.0f) }, 0, 0);
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(cubeAlpha(*grey, 8, 7, 6), 0.0f); // hue 1/12
    // The very colour the cube was made from: the rule for greys wins over the closeness to it.
    EXPECT_EQ(cubeAlpha(*grey, 7, 7, 7), 1.0f);
    EXPECT_EQ(cubeAlpha(*grey, 7, 8, 8), 0.0f); // hue 1/2, but CIE94 8.36 from the grey
    // Hue 2/3 is outside the window, so only closeness can key this entry. Together with the next
    // line it places the limit between 9.97 and 19.8.
    EXPECT_EQ(cubeAlpha(*grey, 7, 7, 8), 0.0f); // 9.97
    EXPECT_EQ(cubeAlpha(*grey, 7, 7, 9), 1.0f); // 19.8

    // The mean is taken for each channel: blue and red give half of both.
    EXPECT_EQ(AngleVideoFieldColorCube::make({ QColor(0, 0, 255), QColor(255, 0, 0) }, 0, 0)->averageColor(),
        QColor::fromRgbF(0.5f, 0.0f, 0.5f));
    // QColor's comparison also looks at the colour model, and this green was built as HSV.
    EXPECT_EQ(cube->averageColor(), green.toRgb());
}

TEST(FieldColorModel, TheFilterTurnsTheFieldTransparentAndKeepsTheLines)
{
    const QColor field(40, 140, 50);
    auto cube = AngleVideoFieldColorCube::make({ field }, 0, 0);
    ASSERT_NE(cube, nullptr);
    QImage frame(64, 36, QImage::Format_RGB32);
    frame.fill(field);
    // A white line down column 32 stands for the field markings, and the single red pixel for a
    // player's shirt.
    for (int y = 0; y < frame.height(); ++y)
        frame.setPixelColor(32, y, Qt::white);
    frame.setPixelColor(10, 10, QColor(200, 30, 30));
    auto filter = cube->filter();
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->inputUnpremultiply());
    filter->setInputImage(frame);
    const auto keyed = filter->outputImage();
    ASSERT_TRUE(keyed);
    // The field lies between grid points (red is 40/255 * 15 = 2.35), so its alpha only has to be
    // nearly zero. White lies exactly on the last grid point and must come back unchanged.
    EXPECT_LT(qAlpha(keyed->pixel(5, 5)), 13);
    EXPECT_EQ(keyed->pixelColor(32, 20), QColor(Qt::white));
    EXPECT_GT(qAlpha(keyed->pixel(10, 10)), 200);
    EXPECT_GT(qRed(keyed->pixel(10, 10)), 150);
    // The same through the shared context; no input, no output.
    EXPECT_EQ(DeviceContext::shared().colorCube(frame, cube->size, filter->outputImage() ? QByteArray(
        reinterpret_cast<const char*>(cube->cube.data()), qsizetype(cube->cube.size() * 4)) : QByteArray())->pixel(5, 5),
        keyed->pixel(5, 5));
    EXPECT_FALSE(ColorCubeFilter().outputImage());
    // A cube of size 16 needs 16384 floats, or 65536 bytes; data of another length gives no
    // picture.
    EXPECT_FALSE(DeviceContext::shared().colorCube(frame, 16, QByteArray(100, 0)));
}

TEST(FieldColorModel, DominantColourIsTheMeanOfTheMiddleBandUnlessBlackOrWhite)
{
    QImage frame(200, 100, QImage::Format_RGB32);
    frame.fill(QColor(200, 20, 20));
    for (int y = 30; y < 80; ++y) // 20 % to 70 % from the bottom
        for (int x = 0; x < 200; ++x)
            frame.setPixelColor(x, y, (x % 2) ? QColor(30, 130, 40) : QColor(50, 150, 60));
    // The columns alternate between two greens whose mean is exactly (40, 140, 50). A single red
    // row taken in from outside the band would shift it.
    EXPECT_EQ(AngleVideoFieldColorCube::dominantColors(frame), (std::vector<QColor> { QColor(40, 140, 50) }));
    // A given rectangle replaces the middle band and counts from the top, so these 30 rows hold
    // only the red.
    EXPECT_EQ(AngleVideoFieldColorCube::dominantColor(frame, QRect(0, 0, 200, 30)), QColor(200, 20, 20));
    EXPECT_FALSE(AngleVideoFieldColorCube::dominantColor(frame, QRect(300, 0, 10, 10)));
    EXPECT_FALSE(AngleVideoFieldColorCube::dominantColor(QImage()));
    for (const QColor& plain : { QColor(Qt::black), QColor(Qt::white) }) {
        frame.fill(plain);
        EXPECT_TRUE(AngleVideoFieldColorCube::dominantColors(frame).empty());
    }
}

// A record as older versions or hostile hands write it: the keys given, under the record's class name.
class StoredRecord final : public KeyedCoding {
public:
    QString className = QString::fromLatin1(AngleVideoFieldColor::archivedClassName);
    // Left invalid, the key is not written at all, which differs from writing an empty value.
    QVariant items;
    QString keyedClassName() const override { return className; }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        // The detection version is never written, so loading has to supply its default.
        coder.encode(QStringLiteral("customColors"), true);
        if (items.isValid())
            coder.encodeObject(QStringLiteral("items"), items);
    }
};

struct FieldColorFiles : ::testing::Test {
    QTemporaryDir folder;
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is flushed and closed when it goes out of scope, before the caller opens the
        // path. Opening for writing truncates, so a name can be used again for the next case.
        file.write(bytes);
        return path;
    }
    QByteArray archive(const QVariant& items, const QString& className = {})
    {
        auto record = std::make_shared<StoredRecord>();
        record->items = items;
        if (!className.isEmpty())
            record->className = className;
        auto data = KeyedArchiver::archivedData(record);
        EXPECT_TRUE(data);
        // After a failed expectation the test goes on with empty bytes instead of reading an empty
        // optional.
        return data ? *data : QByteArray();
    }
    static QVariant numberKeyed(double key, const QVariant& value)
    {
        // A QVariantMap has only text keys, so keys that are doubles need this type.
        KeyedDictionary dictionary;
        dictionary.entries.emplace_back(QVariant(key), value);
        return QVariant::fromValue(dictionary);
    }
};

TEST_F(FieldColorFiles, ARecordIsABinaryKeyedArchiveThatAnIndependentReaderReads)
{
    AngleVideoFieldColor record;
    record.items[5] = { QColor(40, 140, 50) };
    // An entry without colours has to survive the round trip as an empty list.
    record.items[300.5] = {};
    record.colorDetectionVersion = 1;
    const QString path = folder.filePath("Match.fieldColor");
    ASSERT_TRUE(record.save(path));

    QProcess python;
    python.start("python3", { sourceDir() + QStringLiteral("/tests/platform/keyed_archive_reader.py"), path });
    ASSERT_TRUE(python.waitForFinished(scaledMs(30000)));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject root = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    EXPECT_EQ(root["$class"].toString(), "Quorlane.AngleVideoFieldColor");
    const QJsonObject fields = root["fields"].toObject();
    EXPECT_EQ(fields["customColors"], QJsonValue(false));
    EXPECT_EQ(fields["colorDetectionVersion"], QJsonValue(1));
    const QJsonObject items = fields["items"].toObject();
    // QJsonObject sorts its keys as text, so "300.5" comes before "5.0".
    ASSERT_EQ(items.keys(), (QStringList { "300.5", "5.0" }));
    EXPECT_TRUE(items["300.5"].toArray().isEmpty());
    const QJsonArray rgb = items["5.0"].toArray()[0].toObject()["rgb"].toArray();
    ASSERT_EQ(rgb.size(), 4);
    // Channels are stored as fractions of 1: the green of 140 reads as about 0.549.
    EXPECT_NEAR(rgb[1].toDouble(), 140 / 255.0, 1e-4);

    auto loaded = AngleVideoFieldColor::load(path);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->items, record.items);
    EXPECT_EQ(loaded->colorDetectionVersion, 1);
    EXPECT_FALSE(loaded->customColors);
}

TEST_F(FieldColorFiles, MissingKeysReadAsDefaultsAndHostileFilesAsNoRecord)
{
    // Without "colorDetectionVersion": version 0; items of another shape: no entries.
    for (const QVariant& items : { numberKeyed(5, QVariantList { QColor(Qt::green) }), QVariant(QVariantMap { { "5", 1 } }),
             numberKeyed(5, QVariant(QStringLiteral("green"))), QVariant() }) {
        auto loaded = AngleVideoFieldColor::load(write("old.fieldColor", archive(items)));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->colorDetectionVersion, 0);
        EXPECT_TRUE(loaded->customColors);
        // Only the first case is a dictionary with a list as its value and gives one entry. Text
        // keys, a text value and a missing key give none, yet the record itself still loads.
        EXPECT_EQ(loaded->items.size(), items.metaType() == QMetaType::fromType<KeyedDictionary>()
                && items.value<KeyedDictionary>().entries[0].second.typeId() == QMetaType::QVariantList ? 1u : 0u);
    }

    const QByteArray good = archive(numberKeyed(5, QVariantList { QColor(Qt::green) }));
    // Unlike items of the wrong shape, each of these makes the whole load fail. An infinite or NaN
    // key is refused even though the archive around it is well formed; NaN would also break the
    // ordering of the keys.
    const std::vector<std::pair<const char*, QByteArray>> hostile = {
        { "truncated", good.left(good.size() / 2) },
        { "empty", QByteArray() },
        { "another class", archive(numberKeyed(5, QVariantList {}), QStringLiteral("Quorlane.SomethingElse")) },
        { "infinite key", archive(numberKeyed(std::numeric_limits<double>::infinity(), QVariantList {})) },
        { "key that is no number", archive(numberKeyed(std::nan(""), QVariantList {})) },
        { "text", QByteArray("not an archive at all") },
    };
    for (const auto& [name, bytes] : hostile)
        EXPECT_EQ(AngleVideoFieldColor::load(write("hostile.fieldColor", bytes)), nullptr) << name;
    EXPECT_EQ(AngleVideoFieldColor::load(folder.filePath("missing.fieldColor")), nullptr);
}

} // namespace
