/*
 * Checks how a list of angles turns into layouts: generated ones first, then fitting presets from
 * the database, then those of a delegate. Layouts are rebuilt when angles are appended, when asked
 * for directly, or on a notification, and tests look at what survives a rebuild: well-formed
 * identities do, layout objects do not. The remaining tests cover reordering, the total duration
 * and stepping through the angles. Presets have to be stored before the layouts are generated, or
 * a rebuild has to follow.
 */
#include "capture/FixedLayoutUuid.h"
#include "platform/NotificationName.h"
#include "services/AngleLayoutPreset.h"
#include "tests/common/TestSupport.h"
#include "tests/video/VideoTestSupport.h"
#include "video/Angle.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QUuid>

namespace {

struct AnglesLayouts : PackageFixture {
    // Titles count from 1, as the angle numbers in stored presets do. The angles have no videos,
    // since layouts depend here on the number and order of angles alone. Appending already
    // generates the layouts, so no further call is needed.
    std::shared_ptr<Angles> anglesNamed(int count)
    {
        auto angles = Angles::create(false);
        for (int i = 1; i <= count; ++i)
            angles->append(Angle::create(videos, QStringLiteral("Cam %1").arg(i), QUuid::createUuid()));
        return angles;
    }
    static QStringList titles(const Angles& angles)
    {
        QStringList result;
        for (const auto& layout : angles.layouts()->items)
            result.append(layout->title);
        return result;
    }
    // Brings a uuid into the upper-case form without braces in which the expected values are
    // written, so that plain text comparison works.
    static QString uuidText(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toUpper(); }
    // Takes pairs of angle number and zIndex. The x value is a quarter of the angle number, so a
    // position can be recognised after sorting: angle 3 gets 0.75. The failed assertion of a
    // refused insert leaves this helper but does not stop the calling test.
    void storePreset(const QString& uuid, std::vector<std::pair<int, int>> anglesAndZ)
    {
        AngleLayoutPreset preset;
        preset.uuid = uuid;
        preset.title = QStringLiteral("Preset");
        for (auto [angle, z] : anglesAndZ) {
            AnglePositionPreset position;
            position.angle = qint16(angle);
            position.zIndex = qint16(z);
            position.x = 0.25f * float(angle);
            position.rect = QRectF(0, 0, 320, 90);
            preset.positions.push_back(position);
        }
        ASSERT_TRUE(database->insert(preset));
    }
};

TEST_F(AnglesLayouts, GeneratedLayoutsFollowTheNumberOfAnglesWithFixedIdentities)
{
    struct Case {
        int angles;
        QStringList titles;
        QStringList uuids;
    };
    // The first group holds the number of angles in the layout and the last group a running
    // number. Single layouts therefore start with 1 and count the angles, while the second layout
    // for two angles ends in 2.
    const QString one = QStringLiteral("00000001-0001-0000-0000-0000000000%1");
    const std::vector<Case> cases {
        { 0, {}, {} },
        { 1, { "Cam 1" }, { one.arg("01") } },
        { 2, { "Cam 1", "Cam 2", "2 angles horizontal", "2 angles vertical" },
            { one.arg("01"), one.arg("02"), "00000002-0001-0000-0000-000000000001",
                "00000002-0001-0000-0000-000000000002" } },
        { 3, { "Cam 1", "Cam 2", "Cam 3", "3 angles horizontal" },
            { one.arg("01"), one.arg("02"), one.arg("03"), "00000003-0001-0000-0000-000000000001" } },
        { 4, { "Cam 1", "Cam 2", "Cam 3", "Cam 4", "4 angles" },
            { one.arg("01"), one.arg("02"), one.arg("03"), one.arg("04"), "00000004-0001-0000-0000-000000000001" } },
        { 5, { "Cam 1", "Cam 2", "Cam 3", "Cam 4", "Cam 5" },
            { one.arg("01"), one.arg("02"), one.arg("03"), one.arg("04"), one.arg("05") } },
    };
    // The cases include both ends: no angles give no layouts, and five angles give single layouts
    // without a combined one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angles);
        auto angles = anglesNamed(c.angles);
        EXPECT_EQ(titles(*angles), c.titles);
        QStringList uuids;
        for (const auto& layout : angles->layouts()->items) {
            uuids.append(uuidText(layout->uuid));
            EXPECT_TRUE(layout->systemLayout);
        }
        EXPECT_EQ(uuids, c.uuids);
    }
    // The running number is written in hexadecimal, so 10 becomes 0A.
    EXPECT_EQ(uuidText(*fixedLayoutUUID(1, 10, false)), QStringLiteral("00000001-0001-0000-0000-00000000000A"));
    // The first group has eight hexadecimal digits. A count of 0x100000000 needs nine, so there is
    // no uuid for it.
    EXPECT_EQ(fixedLayoutUUID(0x1'0000'0000LL, 1, false), std::nullopt);
}

TEST_F(AnglesLayouts, PositionsOfTheSideBySideLayouts)
{
    auto angles = anglesNamed(3);
    // Holds its own reference to the layout. The old object thus stays alive while the layouts are
    // rebuilt, which makes the comparison of the two objects at the end meaningful.
    const auto layout = angles->layouts()->items.back();
    ASSERT_EQ(layout->positions.size(), 3u);
    EXPECT_EQ(layout->width, 3);
    EXPECT_EQ(layout->height, 1);
    // The offsets are the rounded decimals 0.333333 and 0.666666. An exact 1.0 / 3 would not pass
    // this comparison, which tolerates only a few units in the last place.
    EXPECT_DOUBLE_EQ(layout->positions[1].x, 0.333333);
    EXPECT_DOUBLE_EQ(layout->positions[2].x, 0.666666);
    // Sound comes from the first angle alone, so that the angles side by side are not heard
    // together.
    EXPECT_TRUE(layout->positions[0].audio);
    EXPECT_FALSE(layout->positions[1].audio);
    EXPECT_FALSE(layout->positions[2].audio);
    EXPECT_EQ(layout->positions[2].angle.lock(), angles->items[2]);
    // Regenerating keeps the identities, so stored references survive.
    const QUuid before = layout->uuid;
    angles->resetAngles();
    EXPECT_EQ(angles->layouts()->items.back()->uuid, before);
    EXPECT_NE(angles->layouts()->items.back(), layout);
}

TEST_F(AnglesLayouts, StoredPresetsNeedEnoughAnglesAndKeepOnlyKnownAngleNumbers)
{
    const QString uuid = QStringLiteral("11111111-2222-3333-4444-555555555555");
    // The highest angle number, 3, decides how many angles this preset needs. The position for
    // angle 0 has the highest zIndex, so it would come first if it were kept.
    storePreset(uuid, { { 1, 0 }, { 3, 5 }, { 0, 9 } });
    storePreset(QStringLiteral("not a uuid"), { { 1, 0 } });

    auto two = anglesNamed(2);
    ASSERT_EQ(two->layouts()->items.size(), 5u); // 4 generated, only the malformed preset fits
    auto three = anglesNamed(3);
    auto preset = three->layouts()->layout(QUuid::fromString(uuid));
    ASSERT_NE(preset, nullptr);
    EXPECT_FALSE(preset->systemLayout);
    // Highest zIndex first; the position of angle 0 is dropped.
    ASSERT_EQ(preset->positions.size(), 2u);
    // Angle numbers count from 1 and items from 0: angle 3 with zIndex 5 is items[2] and comes
    // before angle 1 with zIndex 0, which is items[0].
    EXPECT_EQ(preset->positions[0].angle.lock(), three->items[2]);
    EXPECT_EQ(preset->positions[1].angle.lock(), three->items[0]);
    EXPECT_DOUBLE_EQ(preset->positions[0].x, 0.75);
    EXPECT_DOUBLE_EQ(preset->width, 2); // 320 / 160
    EXPECT_DOUBLE_EQ(preset->height, 1); // 90 / 90

    // A malformed identity gets a new one on every regeneration.
    const QUuid first = three->layouts()->items.back()->uuid;
    // The preset comes last in the list, so back() finds it before and after the rebuild. With no
    // usable stored uuid, its identity cannot serve as a lasting reference.
    three->generateLayouts();
    EXPECT_NE(three->layouts()->items.back()->uuid, first);
    // The malformed preset refers to angle 1, so without angles even this one is left out.
    EXPECT_EQ(anglesNamed(0)->layouts()->items.size(), 0u);
}

// Contributes one layout without positions, enough to see by its title where a delegate's layouts
// are placed.
struct ExtraLayouts : AnglesDelegate {
    std::vector<std::shared_ptr<AngleLayout>> extraLayouts(const Angles&) override
    {
        return { std::make_shared<AngleLayout>(QStringLiteral("From package"), std::vector<AnglePosition> {}) };
    }
};

TEST_F(AnglesLayouts, RegenerationIsAnnouncedOnlyWithoutDelegateAndSuppression)
{
    auto angles = anglesNamed(1);
    int posts = 0;
    // The observer is added after the angles have been appended, so posts from building the model
    // are not counted. Delivery on the posting thread means the count is up to date as soon as
    // generateLayouts returns.
    auto token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::angleLayoutPresetUpdatePresets), angles.get(),
        NotificationCenter::Delivery::PostingThread, [&](const Notification&) { ++posts; });
    angles->generateLayouts(false);
    EXPECT_EQ(posts, 1);
    angles->generateLayouts(true);
    EXPECT_EQ(posts, 1);
    // With a delegate in place, passing false no longer leads to a post, although the layouts are
    // rebuilt and now end with the delegate's.
    angles->delegate = std::make_shared<ExtraLayouts>();
    angles->generateLayouts(false);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(titles(*angles), (QStringList { "Cam 1", "From package" }));
    // The callback refers to the local counter, so it must be gone before the test returns.
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(AnglesLayouts, PresetChangesRegenerateObservingModels)
{
    // Passing true makes the model react to the notification about changed presets; the other
    // tests here pass false and rebuild through direct calls.
    auto angles = Angles::create(true);
    angles->append(Angle::create(videos, QStringLiteral("Cam"), QUuid::createUuid()));
    storePreset(QStringLiteral("11111111-2222-3333-4444-555555555555"), { { 1, 0 } });
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::angleLayoutPresetPresetsChanged));
    // Storing the preset changes nothing by itself. The single layout becomes two only after the
    // notification has been handled, which may happen later than the post.
    EXPECT_TRUE(waitUntil([&] { return angles->layouts()->items.size() == 2; }));
}

TEST_F(AnglesLayouts, MovingAnAngleNamesTheSlotBeforeWhichItLands)
{
    struct Case {
        int from, to;
        QString order;
    };
    // The target counts slots in the list before the move. Moving 0 to 2 puts "1" before "3" and
    // gives 213, while 3, the slot behind the last item, gives 231. A source of -1 or a target of
    // 4 is out of range and leaves the order alone.
    for (const Case& c : std::vector<Case> {
             { 0, 2, "213" }, { 2, 0, "312" }, { 0, 3, "231" }, { 1, 1, "123" }, { -1, 0, "123" }, { 0, 4, "123" } }) {
        auto angles = Angles::create(false);
        for (const char* name : { "1", "2", "3" })
            angles->append(Angle::create(videos, QString::fromLatin1(name), QUuid::createUuid()));
        angles->moveItem(c.from, c.to);
        QString order;
        for (const auto& angle : angles->items)
            order += angle->title;
        EXPECT_EQ(order, c.order) << c.from << " -> " << c.to;
    }
}

TEST_F(AnglesLayouts, DurationTakesEachAnglesLastListedVideo)
{
    auto angles = Angles::create(false);
    // With no angles the duration is 0, which is a special case and not a lower limit, as the
    // negative result further down shows.
    EXPECT_EQ(angles->duration(), 0);
    auto first = Angle::create(videos, QStringLiteral("A"), QUuid::createUuid(),
        { AngleVideo::placeholder(0, 100, 0, 0), AngleVideo::placeholder(10, 20, 5, 0) });
    auto second
        = Angle::create(videos, QStringLiteral("B"), QUuid::createUuid(), { AngleVideo::placeholder(-30, 10, 0, 0) });
    angles->append(first);
    // The second video of A ends at 10 + 20 - 5 = 25 and that of B at -30 + 10 = -20. The larger
    // of the two counts.
    angles->append(second);
    // The last-listed video of A ends at 25 although its first one runs to 100.
    EXPECT_EQ(angles->duration(), 25);
    // The angle is taken out of the list directly, without a method of the model. The duration
    // still follows, so it is worked out from the current items.
    angles->items.erase(angles->items.begin());
    EXPECT_EQ(angles->duration(), -20);
    EXPECT_EQ(angles->next(), second);
    // At the end of the list the call returns null and current stays at 1, the number of items,
    // instead of running on.
    EXPECT_EQ(angles->next(), nullptr);
    EXPECT_EQ(angles->current, 1);
}

} // namespace
