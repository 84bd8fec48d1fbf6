/*
 * Checks how a layout of angle tiles derives its bounds, placement and angle count from its
 * rectangles, and how it passes through an exported file into the database. Each store test opens
 * a new database in a temporary folder and makes it the shared one, where insert puts its layouts.
 * Import has two steps that refuse different things: reading reports files that are damaged, too
 * large or hold too many positions, while insert turns down readable content that is not a
 * complete layout. A refused layout must leave neither itself nor its positions in the database.
 */
#include "services/AngleLayoutFile.h"
#include "services/AngleLayoutPreset.h"
#include "services/CoreDataController.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

AnglePositionPreset angleLayoutTile(qint16 angle, const QRectF& rect, qint16 zIndex = 0, bool audio = false)
{
    // make takes only a corner and gives the tile its standard size, so the wanted rectangle is
    // put in afterwards.
    AnglePositionPreset position = AnglePositionPreset::make(angle, audio, rect.topLeft());
    position.rect = rect;
    position.zIndex = zIndex;
    return position;
}

struct AngleLayoutPresetStore : ::testing::Test {
    // Declared before the database, so it is destroyed after it and the folder outlives this
    // reference to the store inside.
    QTemporaryDir documents;
    std::shared_ptr<CoreDataController> database;

    void SetUp() override
    {
        database = std::make_shared<CoreDataController>(documents.path(), 50);
        CoreDataController::setShared(database);
    }
    void TearDown() override { CoreDataController::setShared(nullptr); }

    size_t storedLayouts() const { return database->fetch<AngleLayoutPreset>()->size(); }

    // Opening with WriteOnly truncates, so the case loop can use one name again without leftovers
    // of a longer case. The file is closed on return, before anything reads it.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = QDir(documents.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

} // namespace

TEST(AngleLayoutPreset, theBoundsAndPlacementFollowTheRectangles)
{
    AngleLayoutPreset preset;
    EXPECT_EQ(preset.rect(), QRectF());
    preset.refreshPositionPresets();
    EXPECT_EQ(preset.minimumNumberOfAngles, 1);

    // A big tile, a quarter tile inside it, one beside it for angle 3, and a missing rectangle that adds nothing.
    preset.positions = { angleLayoutTile(1, QRectF(100, 50, 160, 90)), angleLayoutTile(2, QRectF(220, 110, 40, 22.5)),
        angleLayoutTile(3, QRectF(260, 50, 160, 90)), angleLayoutTile(1, QRectF()) };
    preset.positions[3].rect.reset();
    preset.refreshPositionPresets();
    EXPECT_EQ(preset.minimumNumberOfAngles, 3);
    // The tiles reach from 100 to 260 + 160 = 420 across and from 50 to 140 down, which gives 320
    // by 90. The absent rectangle does not pull the bounds towards the origin.
    EXPECT_EQ(preset.rect(), QRectF(100, 50, 320, 90));

    preset.apply();
    // Placement is relative to the bounds. The second tile has x = (220 - 100) / 320 = 0.375, y =
    // (110 - 50) / 90 = 0.667 and scale 0.25, as 40 by 22.5 is a quarter of a 160 by 90 tile. The
    // absent rectangle counts as zero here: x = (0 - 100) / 320 = -0.3125, y = (0 - 50) / 90 =
    // -0.556, scale 0.
    const struct {
        float x, y, scale;
    } expected[] = { { 0, 0, 1 }, { 0.375f, 0.6666667f, 0.25f }, { 0.5f, 0, 1 }, { -0.3125f, -0.5555556f, 0 } };
    for (size_t i = 0; i < preset.positions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(preset.positions[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(preset.positions[i].y, expected[i].y);
        EXPECT_FLOAT_EQ(preset.positions[i].scale, expected[i].scale);
    }
}

TEST_F(AngleLayoutPresetStore, anExportedFileImportsEqualButForTheIdentity)
{
    auto made = AngleLayoutPreset::insert(QStringLiteral("Wide"));
    ASSERT_TRUE(made);
    EXPECT_GT(made->id, 0);
    EXPECT_FALSE(made->uuid.isEmpty());
    EXPECT_EQ(made->uuid, made->uuid.toUpper());
    made->color = QColor(255, 128, 0);
    made->positions = { angleLayoutTile(1, QRectF(0, 0, 160, 90), 1, true),
        angleLayoutTile(4, QRectF(160, 0, 80, 45), 0) };
    const QString path = QDir(documents.path()).filePath("Wide.Qorlanglelayout");
    // The result is an optional error, so nullopt means that the file was written.
    ASSERT_EQ(AngleLayoutFile::write(*made, path), std::nullopt);

    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QJsonObject object = QJsonDocument::fromJson(written.readAll()).object();
    // Two hexadecimal digits per channel and no leading hash: 255, 128 and 0 become FF, 80 and 00.
    EXPECT_EQ(object.value("color").toString(), "FF8000");
    EXPECT_EQ(object.value("version").toObject().value("application").toObject().value("name").toString(), "Quorlane");

    const auto read = AngleLayoutFile::read(path);
    ASSERT_TRUE(read);
    auto imported = AngleLayoutPreset::insert(*read);
    ASSERT_TRUE(imported);
    // The import gets an identity of its own, so a file can be imported beside the layout it came
    // from.
    EXPECT_NE(imported->uuid, made->uuid);
    // The highest angle in use, not the number of positions: two positions with angles 1 and 4
    // give 4.
    EXPECT_EQ(imported->minimumNumberOfAngles, 4);
    // The file carries the placement the export derived from the rectangles.
    made->apply();
    AngleLayoutPreset expected = *made;
    // Only the identities are taken over from the import, including each position's link to its
    // layout, so the comparison below covers everything else.
    expected.id = imported->id;
    expected.uuid = imported->uuid;
    for (size_t i = 0; i < expected.positions.size(); ++i) {
        expected.positions[i].id = imported->positions[i].id;
        expected.positions[i].layout = imported->id;
    }
    EXPECT_EQ(*imported, expected);
    EXPECT_EQ(storedLayouts(), 2u);
}

TEST_F(AngleLayoutPresetStore, aFileIsTakenWholeOrNotAtAll)
{
    const QByteArray position = R"({"x":0,"y":0,"scale":1,"angle":1,"audio":true,"zIndex":0,
        "rect":{"x":0,"y":0,"width":160,"height":90}})";
    QByteArray many = "{\"title\":\"Many\",\"positions\":[" + position;
    // The text already holds one position, so adding the maximum number ends one above the limit.
    for (int i = 0; i < AngleLayoutPreset::maximumPositions; ++i)
        many += "," + position;
    many += "]}";
    // "reported" tells which step refuses: true when reading fails with an error text, false when
    // reading succeeds and insert gives nothing. Too many positions are refused while reading, a
    // single bad position only by insert.
    const struct {
        const char* name;
        QByteArray bytes;
        bool reported;
    } cases[] = {
        { "damaged", R"({"title":"Cut","positions":[)", true },
        { "empty", "", true },
        { "a list", "[" + position + "]", false },
        { "no positions", R"({"title":"Bare","positions":[]})", false },
        { "a title that is a number", "{\"title\":3,\"positions\":[" + position + "]}", false },
        { "one bad position among good ones",
            "{\"title\":\"Half\",\"positions\":[" + position + R"(,{"x":0,"y":0,"scale":1,"angle":2}]})", false },
        { "65 positions", many, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = AngleLayoutFile::read(writeFile(QStringLiteral("case.Qorlanglelayout"), c.bytes));
        EXPECT_EQ(!read, c.reported);
        if (read)
            EXPECT_FALSE(AngleLayoutPreset::insert(*read));
        else
            EXPECT_FALSE(read.error().isEmpty());
    }

    QByteArray padded = "{\"title\":\"Big\",\"positions\":[" + position + "],\"pad\":\"";
    // The padding alone is as long as the limit, so the file exceeds it while still being valid
    // JSON; its size is the only ground for refusal.
    padded += QByteArray(AngleLayoutFile::maximumBytes, 'x') + "\"}";
    const auto large = AngleLayoutFile::read(writeFile(QStringLiteral("large.Qorlanglelayout"), padded));
    ASSERT_FALSE(large);
    EXPECT_TRUE(large.error().contains(QString::number(AngleLayoutFile::maximumBytes))) << large.error().toStdString();
    EXPECT_FALSE(AngleLayoutFile::read(QDir(documents.path()).filePath("missing.Qorlanglelayout")));

    // A valid object with a colour that is none imports without one; a bad position stores nothing at all.
    const auto colourless = AngleLayoutPreset::insert(
        QJsonDocument::fromJson("{\"title\":\"Plain\",\"color\":\"orange\",\"positions\":[" + position + "]}")
            .toVariant()
            .toMap());
    ASSERT_TRUE(colourless);
    EXPECT_FALSE(colourless->color);
    // fromDictionary builds a layout without storing it, so this one is missing from the count
    // below. The spaces and the hash are dropped and each digit is doubled: f80 becomes FF, 88,
    // 00.
    const auto hashed = AngleLayoutPreset::fromDictionary(
        QJsonDocument::fromJson("{\"title\":\"Hash\",\"color\":\" #f80 \",\"positions\":[" + position + "]}")
            .toVariant()
            .toMap());
    ASSERT_TRUE(hashed);
    EXPECT_EQ(hashed->color, QColor(0xFF, 0x88, 0x00));
    EXPECT_FALSE(AngleLayoutPreset::insert(
        QJsonDocument::fromJson("{\"title\":\"Half\",\"positions\":[" + position + ",{}]}").toVariant().toMap()));
    const auto stored = database->fetch<AngleLayoutPreset>();
    ASSERT_EQ(stored->size(), 1u) << "only the layout with a colour that is none";
    EXPECT_EQ(stored->front().title, "Plain");
    // The good position of the refused layout was not left behind; the one row belongs to "Plain".
    EXPECT_EQ(database->fetch<AnglePositionPreset>()->size(), 1u);
}
