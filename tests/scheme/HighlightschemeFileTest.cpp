/*
 * Exercises reading, loading and writing of highlight schemes against fixtures, inline JSON and
 * boards built in code. Bytes go through readFile or parse to a result with a dictionary, a
 * read-only mark and the names of skipped entries; load turns the dictionary into buttons and
 * variables on a board, and jsonData turns the board back into bytes to compare. Loading reports
 * through a callback, so the helpers wait for it before anything is checked. The cipher key lives
 * in the preferences, outside any one test, so the test that changes it must put the default back.
 */
#include "scheme/HighlightschemeFile.h"

#include "platform/DocumentError.h"
#include "platform/KeyCodes.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightVariable.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "services/ColorExtensions.h"
#include "services/FileVersionHeader.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SystemInformation.h"
#include "services/VersionNumber.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"
#include "timeline/Timeline.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
using Flag = KeyCodes::Flag;
using Key = KeyCodes::Key;

// The name is decoded as Latin-1, so fixture names have to stay within that range.
QString fixture(const char* name)
{
    return fixturesDir() + QStringLiteral("/schemes/") + QString::fromLatin1(name);
}

// Loads and waits for the completion; nothing when it never came.
std::optional<bool> loadInto(
    const std::shared_ptr<Highlightscheme>& scheme, const QJsonObject& dictionary, ProjectDocument* project = nullptr)
{
    // Three outcomes stay apart: empty when no completion came, false for a refused load, true for
    // a finished one.
    std::optional<bool> result;
    scheme->load(dictionary, project, [&result](bool loaded) { result = loaded; });
    // The result of the wait can be dropped, because an optional that is still empty already tells
    // of the timeout.
    waitUntil([&result] { return result.has_value(); });
    return result;
}

// A missing completion differs from true just as a refusal does, so both fail here. EXPECT is used
// because ASSERT returns without a value and cannot stand in a function that returns one; after a
// failure the caller goes on with whatever the board holds.
std::shared_ptr<Highlightscheme> loaded(const QJsonObject& dictionary, ProjectDocument* project = nullptr)
{
    auto scheme = Highlightscheme::create();
    EXPECT_EQ(loadInto(scheme, dictionary, project), true);
    return scheme;
}

// Text that is no JSON object gives an empty object without a complaint, so a slip in a literal
// shows up as missing buttons and not as a parse error.
QJsonObject jsonObject(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The default header suits tests that are not about versions; NewerFilesAskFirst passes headers of
// its own.
QJsonObject withButtons(const QJsonObject& buttons, const QJsonObject& version = fileVersionHeader())
{
    return QJsonObject { { QStringLiteral("buttons"), buttons }, { QStringLiteral("version"), version } };
}

// The reference borrows from the board, so it holds as long as the board lives and keeps that
// button. The index has to exist, which is why several tests assert the button count first.
const HighlightButton& at(const std::shared_ptr<Highlightscheme>& scheme, std::size_t index)
{
    return *scheme->storedHighlightButtons().at(index);
}

// Checks the first record field by field and the other two for what differs between kinds. A
// project is passed in so that the attachment of the buttons can be checked as well.
TEST(HighlightschemeFile, HandWrittenFixtureReadsEveryField)
{
    const auto contents = HighlightschemeFile::readFile(fixture("small.Qorlhighlightscheme"));
    // A small file needs little memory to read.
    EXPECT_TRUE(succeedsWithinMemory(32LL << 20,
        [] { return HighlightschemeFile::readFile(fixture("small.Qorlhighlightscheme")).hasValue(); }));
    // Fatal, since the lines below dereference the result and a failed read has no contents.
    ASSERT_TRUE(contents) << contents.error().what();
    EXPECT_FALSE(contents->readOnly);
    // Declared ahead of the scheme and so destroyed after it: the buttons hand out this object's
    // address as their document.
    ProjectDocument project;
    auto scheme = loaded(contents->dictionary, &project);
    ASSERT_EQ(scheme->storedHighlightButtons().size(), 3u);

    const HighlightButton& attack = at(scheme, 0);
    EXPECT_EQ(attack.rawName(), QStringLiteral("Attack [Home]"));
    // The remembered original state must follow the loaded record, here the name and further down
    // the colour. A loader that set the current name alone would leave the placeholder's
    // "Highlight" here.
    EXPECT_EQ(attack.originalStateName(), QStringLiteral("Attack [Home]"));
    // The token in square brackets makes a variable named without the brackets: "Attack [Home]"
    // gives "Home", while the raw name keeps the token.
    ASSERT_EQ(scheme->variables().size(), 1u);
    EXPECT_EQ(scheme->variables().front()->name(), QStringLiteral("Home"));
    EXPECT_EQ(attack.type(), HighlightButtonType::Highlight);
    ASSERT_TRUE(attack.hotKey());
    EXPECT_EQ(attack.hotKey()->keyCode(), Key::A);
    EXPECT_EQ(attack.hotKey()->modifierFlags(), Flag::Shift | Flag::Command);
    EXPECT_EQ(attack.beforeClickTime(), 5);
    EXPECT_TRUE(attack.enableAfterClickTime());
    EXPECT_FALSE(attack.overlapHighlight());
    // Times and rotation in this test are sums of powers of two, such as 10.5 and 0.25, so exact
    // comparison of the floating-point values is fair.
    EXPECT_EQ(attack.afterClickTime(), 10.5);
    EXPECT_TRUE(attack.restartAfterTime());
    EXPECT_EQ(attack.liveComment(), HighlightButtonLiveComment::onEnd);
    EXPECT_EQ(attack.eventLinkBehaviour(), HighlightEventBehaviour::twoLastActivated);
    EXPECT_TRUE(attack.onlyAcceptLinkedEvents());
    // A forward link: record 0 names position 1, so the link can be resolved only once an object
    // stands there. The comparison is by pointer and wants that very button, not an equal one.
    EXPECT_EQ(attack.highlightLinks(), HighlightButton::ButtonList { scheme->storedHighlightButtons()[1] });
    // rgb() leaves out the alpha, so colour and opacity are compared apart. Alpha needs a
    // tolerance: 0.5 of 65535 is 32767.5, which is no whole step, and rounding moves it by about
    // 0.0000076, well below 0.0001.
    EXPECT_EQ(attack.backgroundColor().rgb(), QColor(255, 0, 0).rgb());
    EXPECT_NEAR(attack.backgroundColor().alphaF(), 0.5, 1e-4);
    EXPECT_EQ(attack.strokeColor(), QColor(0, 255, 0));
    EXPECT_EQ(attack.nameColor(), QColor(0, 0, 255));
    EXPECT_EQ(attack.nameSize(), 18);
    EXPECT_FALSE(attack.backgroundImage());
    EXPECT_EQ(attack.rect(), QRectF(10, 20, 200, 40));
    EXPECT_TRUE(attack.displayName());
    EXPECT_FALSE(attack.displayStroke());
    EXPECT_FALSE(attack.displayHotkey());
    EXPECT_EQ(attack.triggerEvent(), HighlightEventTriggerActionType::onActivateAndDeactivate);
    EXPECT_EQ(attack.triggerEventOrder(), HighlightTriggerOrder::before);
    EXPECT_EQ(attack.allowChangeState(), HighlightButtonAllowChangeStateType::ifActive);
    EXPECT_EQ(attack.alignment(), TextContextAlignment::maxYLeft);
    EXPECT_EQ(attack.rotation(), 0.25);
    EXPECT_TRUE(attack.lockPosition());
    EXPECT_TRUE(attack.bold() && attack.underline());
    EXPECT_FALSE(attack.italic() || attack.strikethrough());
    EXPECT_TRUE(attack.sendNotification());
    EXPECT_EQ(attack.notificationCustomText(), QStringLiteral("Attack by [Home]"));
    EXPECT_EQ(attack.originalStateColor(), attack.effectiveColor());
    // Both pointers come from the project given to load, so a button that missed the attachment
    // would show null here.
    EXPECT_EQ(attack.document(), &project);
    EXPECT_EQ(attack.timeline(), project.timeline());

    const HighlightButton& pass = at(scheme, 1);
    EXPECT_EQ(pass.type(), HighlightButtonType::Event);
    EXPECT_FALSE(pass.hotKey());
    // The same 150 by 25 that a button keeps when its record gives no usable width or height.
    EXPECT_EQ(pass.size(), QSizeF(150, 25));
    const HighlightButton& period = at(scheme, 2);
    EXPECT_EQ(period.type(), HighlightButtonType::Toggle);
    // A placeholder's colour stays when the record names none, whatever its kind.
    EXPECT_EQ(period.backgroundColor(), QColor::fromRgbF(1, 1, 1));
    ASSERT_TRUE(period.hotKey());
    // The keypad mark is part of the modifier flags and must not be dropped as if it were no real
    // modifier.
    EXPECT_EQ(period.hotKey()->modifierFlags(), Flag::NumericPad);
    // The last placeholder is the one selected.
    EXPECT_EQ(scheme->selectedHighlightButtons(), Highlightscheme::ButtonList { scheme->storedHighlightButtons()[2] });
}

// Builds a board in code, writes it, reads it back and writes it again. The byte comparison also
// covers fields that no single check names, but only if their value differs from that of a fresh
// button, so a new field needs a setter call here with a value other than its default.
TEST(HighlightschemeFile, EveryFieldSurvivesARoundTripByteForByte)
{
    auto scheme = Highlightscheme::create();
    auto first = std::make_shared<HighlightButton>();
    auto second = std::make_shared<HighlightButton>();
    // The order of appending fixes the positions: the first button is written under "0" and the
    // second under "1", which the lookups below rely on.
    scheme->appendButton(first);
    scheme->appendButton(second);
    first->setName(QStringLiteral("Corner [Away]"));
    first->setType(HighlightButtonType::TimedEvent);
    first->storeHotKey(HotKey(QStringLiteral("c"), Key::C, Flag::Option | Flag::Control));
    first->setBeforeClickTime(2.25);
    first->setEnableAfterClickTime(true);
    first->setOverlapHighlight(false);
    first->setAfterClickTime(7.5);
    first->setRestartAfterTime(true);
    first->setLiveComment(HighlightButtonLiveComment::onClick);
    first->setEventLinkBehaviour(HighlightEventBehaviour::neverLink);
    first->setOnlyAcceptLinkedEvents(true);
    first->setHighlightLinks({ second });
    first->setBackgroundColor(QColor(10, 20, 30, 128));
    first->setStrokeColor(QColor(200, 100, 50, 64));
    first->setNameColor(QColor(1, 2, 3));
    // A negative size is kept as it is. What the reader turns down are fractions and values too
    // large for an int, see MembersOfTheWrongKindOrRangeAreSkipped.
    first->setNameSize(-3);
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor(12, 34, 56));
    first->setBackgroundImage(image);
    first->setRect(QRectF(15.5, 25.25, 90, 33));
    first->setDisplayName(false);
    first->setDisplayStroke(false);
    first->setDisplayHotkey(false);
    first->setTriggerEvent(HighlightEventTriggerActionType::onDeactivate);
    first->setTriggerEventOrder(HighlightTriggerOrder::before);
    first->setAllowChangeState(HighlightButtonAllowChangeStateType::always);
    first->setAlignment(TextContextAlignment::minYRight);
    first->setRotation(-1.125);
    first->setLockPosition(true);
    first->setBold(true);
    first->setItalic(true);
    first->setUnderline(true);
    first->setStrikethrough(true);
    first->setSendNotification(true);
    first->setNotificationCustomText(QStringLiteral("Corner!"));

    const QByteArray written = scheme->jsonData();
    // The dictionary is parsed from the written bytes and not taken from the board, so the text
    // form is part of what is tested.
    const QJsonObject dictionary = QJsonDocument::fromJson(written).object();
    const QJsonObject record
        = dictionary.value(QStringLiteral("buttons")).toObject().value(QStringLiteral("0")).toObject();
    EXPECT_EQ(record.size(), 39); // the 38 fixed members and the custom text
    // No custom text was set on the second button, so the member is absent and not blank: 39 less
    // 1. A new fixed member raises both counts.
    EXPECT_EQ(dictionary.value(QStringLiteral("buttons")).toObject().value(QStringLiteral("1")).toObject().size(), 38);
    // Written as upper-case hex without a "#": 10, 20, 30 become 0A, 14, 1E. The alpha of 128 is
    // not in this text; it travels in the separate opacity member.
    EXPECT_EQ(record.value(QStringLiteral("backgroundColor")).toString(), QStringLiteral("0A141E"));
    // The stored text is that of the key alone: the expected value is built with no modifiers,
    // although the button's hot key carries Option and Control.
    EXPECT_EQ(record.value(QStringLiteral("hotKey")).toObject().value(QStringLiteral("char")).toString(),
        HotKey(QStringLiteral("c"), Key::C, 0).displayString());
    // A button without a hot key still writes the member, as a text in place of the object, so the
    // number of fixed members stays the same.
    EXPECT_EQ(dictionary.value(QStringLiteral("buttons"))
                  .toObject()
                  .value(QStringLiteral("1"))
                  .toObject()
                  .value(QStringLiteral("hotKey")),
        QJsonValue(QString()));

    auto reread = loaded(dictionary);
    ASSERT_EQ(reread->storedHighlightButtons().size(), 2u);
    const HighlightButton& copy = at(reread, 0);
    EXPECT_EQ(copy.rawName(), first->rawName());
    EXPECT_EQ(copy.type(), HighlightButtonType::TimedEvent);
    EXPECT_TRUE(copy.hotKey()->isSameKey(*first->hotKey()));
    // The link must lead to the second button of the new board, not to the one that was written.
    EXPECT_EQ(copy.highlightLinks(), HighlightButton::ButtonList { reread->storedHighlightButtons()[1] });
    EXPECT_EQ(copy.rect(), first->rect());
    EXPECT_EQ(copy.rotation(), first->rotation());
    EXPECT_EQ(copy.nameSize(), -3);
    ASSERT_TRUE(copy.backgroundImage());
    // The pixel at (2, 1) lies inside the 4 by 3 image. Exact equality asks for an encoding
    // without loss; a lossy one could shift 12, 34, 56.
    EXPECT_EQ(copy.backgroundImage()->pixelColor(2, 1), QColor(12, 34, 56));
    EXPECT_EQ(copy.alignment(), TextContextAlignment::minYRight);
    EXPECT_EQ(copy.liveComment(), HighlightButtonLiveComment::onClick);
    EXPECT_EQ(copy.eventLinkBehaviour(), HighlightEventBehaviour::neverLink);
    EXPECT_EQ(copy.backgroundColor().alpha(), 128);
    EXPECT_EQ(reread->variables().size(), 1u);
    EXPECT_EQ(reread->jsonData(), written);

    // The hand-written file settles after one write.
    const auto fixtureContents = HighlightschemeFile::readFile(fixture("small.Qorlhighlightscheme"));
    ASSERT_TRUE(fixtureContents);
    // The fixture's own bytes are not compared, as hand formatting and omitted members differ from
    // what the writer puts out. Read, write, read and write again must agree instead.
    const QByteArray once = loaded(fixtureContents->dictionary)->jsonData();
    EXPECT_EQ(loaded(QJsonDocument::fromJson(once).object())->jsonData(), once);
}

TEST(HighlightschemeFile, OlderLayoutFillsPlaceholdersByPosition)
{
    const auto contents = HighlightschemeFile::readFile(fixture("legacy.Qorlhighlightscheme"));
    ASSERT_TRUE(contents);
    auto scheme = loaded(contents->dictionary);
    // The member without digits is named as skipped and makes no button.
    EXPECT_EQ(contents->skippedEntries, QStringList { QStringLiteral("notes") });
    // Fatal because the checks below go to positions 0 and 1.
    ASSERT_EQ(scheme->storedHighlightButtons().size(), 2u);
    EXPECT_EQ(at(scheme, 0).rawName(), QStringLiteral("Goal"));
    EXPECT_EQ(at(scheme, 0).hotKey()->keyCode(), Key::G);
    EXPECT_EQ(at(scheme, 1).type(), HighlightButtonType::TimedEvent);
    // The link runs backwards here, from position 1 to 0, the other direction from
    // small.Qorlhighlightscheme.
    EXPECT_EQ(at(scheme, 1).highlightLinks(), HighlightButton::ButtonList { scheme->storedHighlightButtons()[0] });

    // "buttons" that is no object makes an older file too, here one without a single button record.
    auto odd = loaded(jsonObject(R"({"buttons": [], "3": {"name": "Three"}})"));
    // An empty board and no refusal, because load gets the dictionary directly. The demand for at
    // least one button is made by parse, as the case "buttonsNoObject" of the next test shows.
    EXPECT_TRUE(odd->storedHighlightButtons().empty());
}

// A damaged file gives no invented buttons: a table of entries none of which is a button is refused with the
// reader's message; entries that are no buttons are skipped and named.
TEST(HighlightschemeFile, EntriesThatAreNoButtonsAreSkippedAndAFileWithoutAnyIsRefused)
{
    // The list of names tells three results apart: empty for a refused file, names for the buttons
    // expected, and a single null for a file that is accepted but has no button.
    struct Case {
        const char* name;
        const char* text;
        // Empty for a refused file.
        std::vector<const char*> buttons;
        QStringList skipped;
    };
    // A position must be below the number of entries. In "beyondTheTable" three entries allow 0 to
    // 2, so "7" is out, and "x" has no digits to give a position. "emptyBoard" is valid since its
    // table has no entries at all, while "onlyAText" has one and none of them is a button.
    const Case cases[] = {
        { "buttonsNoObject", R"({"buttons":"nope","version":[1]})", {}, {} },
        { "onlyAText", R"({"buttons":{"1":"not a button"},"version":{}})", {}, {} },
        { "textBesideAButton", R"({"buttons":{"0":{"name":"Shot"},"1":"not a button"}})", { "Shot" }, { "1" } },
        { "beyondTheTable", R"({"buttons":{"0":{"name":"Shot"},"7":{"name":"Far"},"x":{}}})", { "Shot" },
            { "7", "x" } },
        { "emptyBoard", R"({"buttons":{},"version":{}})", { nullptr }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto contents = HighlightschemeFile::parse(QByteArray(c.text));
        if (c.buttons.empty()) {
            ASSERT_FALSE(contents);
            // The refusal says what is wrong with the data.
            EXPECT_TRUE(contents.error().localizedDescription().startsWith(
                QStringLiteral("The file is not a highlight scheme or it is damaged. The data holds no button")))
                << contents.error().localizedDescription().toStdString();
            // A refused result has no contents, so the checks below cannot run for it.
            continue;
        }
        ASSERT_TRUE(contents) << contents.error().what();
        // The names reported by parse and the buttons built by load are checked apart; the two
        // have to agree on what is left out.
        EXPECT_EQ(contents->skippedEntries, c.skipped);
        auto scheme = loaded(contents->dictionary);
        QStringList names;
        for (const auto& button : scheme->storedHighlightButtons())
            names << button->rawName();
        QStringList expected;
        for (const char* name : c.buttons) {
            // Skips the null that marks an accepted board without buttons, which leaves the
            // expected list empty.
            if (name)
                expected << QString::fromLatin1(name);
        }
        EXPECT_EQ(names, expected);
    }
    // The message shows the file name without its folder: "/a/Match.Qorlhighlightscheme" is cut to
    // the last part, and the entries are joined with a comma and a space.
    EXPECT_EQ(HighlightschemeFile::skippedEntriesMessage(QStringLiteral("/a/Match.Qorlhighlightscheme"), { "1", "x" }),
        QStringLiteral("Some entries of the highlight scheme \"Match.Qorlhighlightscheme\" are no buttons and were left "
                       "out: 1, x."));
}

TEST(HighlightschemeFile, ReadOnlyCopyDeciphersWithTheConfiguredKeyAndIsRefusedByTheEditor)
{
    // The configured key is the one every installation has, before and after this test.
    const QString setting = QString::fromLatin1(PreferenceIdentifier::Cipher::HighlightschemeReadOnlyCipherKey);
    // A destructor puts the default back on every way out, including the early return of a failed
    // ASSERT. Otherwise a foreign key would stay in the preferences and the fixture could not be
    // read by later tests.
    struct KeyReset {
        QString setting;
        void reset() const { Preferences::set(setting, Preferences::builtInDefaults().value(setting)); }
        ~KeyReset() { reset(); }
    } keyReset { setting };
    keyReset.reset();

    const QString path = fixture("readonly.Qorlhighlightscheme");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Shows that the fixture really is ciphered. Without this, a plain JSON file could pass the
    // checks below with no deciphering done.
    EXPECT_FALSE(QJsonDocument::fromJson(file.readAll()).isObject());

    const auto contents = HighlightschemeFile::readFile(path);
    ASSERT_TRUE(contents) << contents.error().what();
    EXPECT_TRUE(contents->readOnly);
    auto scheme = Highlightscheme::create();
    std::optional<bool> done;
    // loadFile does the reading and the loading in one call and reports both: an error if there is
    // one, and whether the board was filled.
    HighlightschemeFile::loadFile(scheme, path, nullptr, [&done](std::optional<Error> error, bool loaded) {
        EXPECT_FALSE(error);
        done = loaded;
    });
    ASSERT_TRUE(waitUntil([&] { return done.has_value(); }));
    // The mark has to travel from the file's contents to the board, since nothing in this test
    // sets it on the scheme.
    EXPECT_TRUE(scheme->readOnly());
    ASSERT_EQ(scheme->storedHighlightButtons().size(), 3u);
    EXPECT_EQ(at(scheme, 0).rawName(), QStringLiteral("Attack [Home]"));

    HighlightschemeDocument document;
    const auto refused = document.readFromUrl(path, QString::fromLatin1(HighlightschemeDocument::typeName));
    // readFromUrl returns the error itself, so a value here means that the document was refused.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->localizedDescription(), localizedDescription(DocumentError::ReadOnlyFile));

    // Another key cannot read it, and the board given to the loader stays as it was.
    Preferences::set(setting, QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(HighlightschemeFile::readFile(path));
    keyReset.reset();
    // Success, failure and success on the same path show that the key is looked up at each read
    // and not kept from the first one.
    EXPECT_TRUE(HighlightschemeFile::readFile(path));
}

TEST(HighlightschemeFile, WritingReadOnlyCopyRoundTrips)
{
    QTemporaryDir folder;
    auto scheme = loaded(HighlightschemeFile::readFile(fixture("small.Qorlhighlightscheme"))->dictionary);
    const QString path = folder.filePath(QStringLiteral("copy.Qorlhighlightscheme"));
    // The return value is an error if there is one, so false means that the file was written.
    ASSERT_FALSE(HighlightschemeFile::writeReadOnly(*scheme, path));
    const auto contents = HighlightschemeFile::readFile(path);
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contents->readOnly);
    // The boards are compared in their plain form, because the file on disk is ciphered and cannot
    // be held against jsonData.
    EXPECT_EQ(loaded(contents->dictionary)->jsonData(), scheme->jsonData());
}

TEST(HighlightschemeFile, DamagedFilesGiveAMessage)
{
    // Covers missing, cut off and foreign text. "[1, 2]" and the quoted text are well-formed JSON,
    // so the refusal must also look at the kind of the top level and not just at parse errors.
    for (const char* text : { "", "{\"buttons\": {", "[1, 2]", "\"text\"", "not json at all" }) {
        const auto contents = HighlightschemeFile::parse(QByteArray(text));
        ASSERT_FALSE(contents) << text;
        EXPECT_FALSE(contents.error().localizedDescription().isEmpty());
    }
    EXPECT_FALSE(HighlightschemeFile::parse(QByteArray(HighlightschemeFile::maximumFileSize + 1, ' ')));
    QTemporaryDir folder;
    const auto missing = HighlightschemeFile::readFile(folder.filePath(QStringLiteral("none.Qorlhighlightscheme")));
    ASSERT_FALSE(missing);
    // A missing file has its own message, so the user is not told that the data is damaged.
    EXPECT_EQ(missing.error().localizedDescription(), localizedDescription(DocumentError::FileDoesNotExists));

    // What is not a regular file is refused at once, also behind a link: a FIFO without a writer would block the
    // open, a device read for ever.
    const QString pipe = folder.filePath(QStringLiteral("pipe.Qorlhighlightscheme"));
    // Fatal: without the pipe the loop below would meet a missing file and see a refusal for the
    // wrong reason.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString link = folder.filePath(QStringLiteral("linked.Qorlhighlightscheme"));
    ASSERT_TRUE(QFile::link(pipe, link));
    // The link shows that its target is what gets judged, and the folder adds another kind of path
    // that is no regular file.
    for (const QString& path : { pipe, link, folder.path() }) {
        const auto refused = HighlightschemeFile::readFile(path);
        ASSERT_FALSE(refused) << qPrintable(path);
        EXPECT_FALSE(refused.error().localizedDescription().isEmpty());
    }
}

// Opacities come back as they were read, not as the 16 bits a colour keeps them in (0.5 → 0.5000076…).
TEST(HighlightschemeFile, OpacitiesAreWrittenAsTheyWereRead)
{
    // 0.35 of 65535 is 22937.25; kept as step 22937 it would come back as about 0.349996. The
    // exact comparisons below therefore hold only if the number read is kept beside the colour.
    const QJsonObject read = withButtons(jsonObject(R"({"0": {"backgroundColor": "FF0000", "backgroundOpacity": 0.5,
        "strokeColor": "00FF00", "strokeOpacity": 0.35, "nameColor": "0000FF", "nameOpacity": 0.123}})"));
    QJsonObject source = read;
    // Colour variables follow the same rule for their opacity. They sit at the top level of the
    // file, beside "buttons".
    source.insert(QStringLiteral("variablesColor"),
        QJsonArray { QJsonObject { { "name", "Home" }, { "buildColor", "112233" }, { "buildColorOpacity", 0.7 } } });
    const QJsonObject written = QJsonDocument::fromJson(loaded(source)->jsonData()).object();
    const QJsonObject button = written.value("buttons").toObject().value("0").toObject();
    EXPECT_EQ(button.value("backgroundOpacity").toDouble(), 0.5);
    EXPECT_EQ(button.value("strokeOpacity").toDouble(), 0.35);
    EXPECT_EQ(button.value("nameOpacity").toDouble(), 0.123);
    EXPECT_EQ(written.value("variablesColor").toArray().at(0).toObject().value("buildColorOpacity").toDouble(), 0.7);
    // Alphas that were never typed keep the precision the colour has.
    EXPECT_EQ(storedAlpha(QColor(0, 0, 0, 255)), 1);
    EXPECT_EQ(storedAlpha(QColor(0, 0, 0, 0)), 0);
    // The step must come back unchanged. Through 8 bits 12345 would become 48 of 255, which is
    // step 12336.
    EXPECT_EQ(qRound(storedAlpha(QColor::fromRgba64(0, 0, 0, 12345)) * 65535), 12345);
}

// One bad member costs only itself: the placeholder's value stays and the rest of the record is
// still read. Keys give positions by their digits, so "a2" fills position 2, and the empty record
// "3" still takes up its place.
TEST(HighlightschemeFile, MembersOfTheWrongKindOrRangeAreSkipped)
{
    auto scheme = loaded(withButtons(jsonObject(R"({
        "0": {"type": "Foo", "liveComment": true, "allowChangeState": 7, "triggerEventOrder": 5, "triggerEvent": 9,
              "eventLinkBehaviour": 6, "alignment": 9, "nameSize": 1099511627776, "backgroundOpacity": 0.2,
              "hotKey": {"string": "x", "modifierFlags": 0}, "name": 12, "width": "wide", "bold": 2,
              "backgroundImage": "%%%", "x": -40},
        "1": {"liveComment": 5, "allowChangeState": -1, "nameSize": 3.5, "hotKey": {"string": "x", "keyCode": 70000,
              "modifierFlags": 0}, "backgroundColor": "#abc", "backgroundColorVariable": "Nothing", "italic": 1},
        "a2": {"name": "Second", "overlapHighlight": 0},
        "bogus": {"name": "Nowhere"},
        "9": {"name": "Beyond"},
        "3": {}
    })")));
    // "bogus" and "9" (beyond the six entries) are no buttons: four are left.
    ASSERT_EQ(scheme->storedHighlightButtons().size(), 4u);
    const HighlightButton& first = at(scheme, 0);
    EXPECT_EQ(first.type(), HighlightButtonType::Visual);
    // The value true is not dropped here but selects onClick, while the 5 in the second record
    // names no choice and leaves none.
    EXPECT_EQ(first.liveComment(), HighlightButtonLiveComment::onClick);
    EXPECT_EQ(first.allowChangeState(), HighlightButtonAllowChangeStateType::ifInactive);
    EXPECT_EQ(first.triggerEventOrder(), HighlightTriggerOrder::before);
    EXPECT_EQ(first.triggerEvent(), HighlightEventTriggerActionType::never);
    EXPECT_EQ(first.eventLinkBehaviour(), HighlightEventBehaviour::alwaysLink);
    EXPECT_EQ(first.alignment(), TextContextAlignment::center);
    // 1099511627776 is 2 to the power of 40 and does not fit an int. Cut to 32 bits it would
    // become 0, so the range has to be checked before the conversion.
    EXPECT_EQ(first.nameSize(), 12);
    // The record gives an opacity of 0.2 but no colour. Opacity alone does not touch the
    // placeholder, which stays opaque white.
    EXPECT_EQ(first.backgroundColor(), QColor::fromRgbF(1, 1, 1));
    // A hot key needs its key code; text and modifiers alone do not make one.
    EXPECT_FALSE(first.hotKey());
    EXPECT_EQ(first.rawName(), QStringLiteral("Highlight"));
    EXPECT_EQ(first.size(), QSizeF(150, 25));
    // As a switch, 0 and 1 are accepted in place of false and true, but 2 is not and leaves the
    // default.
    EXPECT_FALSE(first.bold());
    EXPECT_FALSE(first.backgroundImage());
    // The x of -40 does not come through: the button stays at the origin.
    EXPECT_EQ(first.position(), QPointF(0, 0));

    const HighlightButton& second = at(scheme, 1);
    EXPECT_EQ(second.liveComment(), HighlightButtonLiveComment::none);
    EXPECT_EQ(second.allowChangeState(), HighlightButtonAllowChangeStateType::ifInactive);
    EXPECT_EQ(second.nameSize(), 12);
    // 70000 does not fit 16 bits. Cut down it would be 4464, another key code, so the whole hot
    // key is dropped instead.
    EXPECT_FALSE(second.hotKey());
    // Reading is wider than writing: a leading "#" and the short form are accepted, each digit
    // being doubled, so "#abc" is AA, BB, CC. The colour also stands although the variable named
    // beside it does not exist.
    EXPECT_EQ(second.backgroundColor(), QColor(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(second.backgroundColorVariable(), nullptr);
    EXPECT_TRUE(second.italic());

    EXPECT_EQ(at(scheme, 2).rawName(), QStringLiteral("Second"));
    EXPECT_FALSE(at(scheme, 2).overlapHighlight());
    EXPECT_EQ(at(scheme, 3).rawName(), QStringLiteral("Highlight"));
}

TEST(HighlightschemeFile, RecordWithoutMembersStaysUnattached)
{
    ProjectDocument project;
    auto scheme = loaded(withButtons(jsonObject(R"({"0": {}, "1": {"name": "Attached"}})")), &project);
    // The empty record keeps its position, so links to later buttons still fit, but the
    // placeholder is not connected to the project.
    EXPECT_EQ(at(scheme, 0).document(), nullptr);
    EXPECT_EQ(at(scheme, 0).timeline(), nullptr);
    EXPECT_EQ(at(scheme, 1).document(), &project);
}

TEST(HighlightschemeFile, ATokenOfACalculationVariableMakesNoNameVariable)
{
    QJsonObject file = withButtons(jsonObject(R"({"0": {"name": "[Shots] by [Team]"}})"));
    file.insert(QStringLiteral("variablesCalculation"), QJsonDocument::fromJson(R"([{"name": "Shots", "searchParam": "Shot"}])").array());
    auto scheme = loaded(file);
    // Two tokens, one variable: "[Shots]" belongs to the calculation variable of that name, which
    // leaves "Team". This asks for the calculation variables to be known by the time the names are
    // searched for tokens.
    ASSERT_EQ(scheme->variables().size(), 1u);
    EXPECT_EQ(scheme->variables().front()->name(), QStringLiteral("Team"));
    EXPECT_EQ(scheme->variablesCalculation().size(), 1u);
}

TEST(HighlightschemeFile, EmptyFileGivesAnEmptyBoard)
{
    auto scheme = loaded(QJsonObject());
    EXPECT_TRUE(scheme->storedHighlightButtons().empty());
    // The importing state must end even when there was nothing to build.
    EXPECT_FALSE(scheme->isImporting());
}

TEST(HighlightschemeFile, HugeButtonCountsAreRefusedAndLoseNothing)
{
    QJsonObject buttons;
    // The bound is inclusive, so this makes one entry more than the maximum.
    for (qsizetype index = 0; index <= HighlightschemeFile::maximumButtonCount; ++index)
        buttons.insert(QString::number(index), QJsonObject());
    auto scheme = Highlightscheme::create();
    auto existing = std::make_shared<HighlightButton>();
    existing->storeHotKey(HotKey(QStringLiteral("k"), Key::K, 0));
    scheme->appendButton(existing);
    // False and not empty: a refusal also has to call the completion, or callers would wait for
    // nothing.
    EXPECT_EQ(loadInto(scheme, withButtons(buttons)), false);
    EXPECT_EQ(scheme->storedHighlightButtons().size(), 1u);
    // The refusal must come before the present board is touched. The hot key is checked as well as
    // the count, since a button that stayed but lost its key would also be a loss.
    EXPECT_TRUE(existing->hotKey());
    EXPECT_FALSE(scheme->isImporting());
}

QJsonObject versionHeader(const QString& name, const QString& version)
{
    return QJsonObject { { QStringLiteral("application"),
        QJsonObject { { QStringLiteral("name"), name }, { QStringLiteral("version"), version } } } };
}

TEST(HighlightschemeFile, NewerFilesAskFirst)
{
    // The cases are built from the running version, so they stay newer or equal when the
    // application's version changes.
    const VersionNumber running = VersionNumber::fromText(appVersionString());
    const auto version = [](qint64 major, qint64 minor, const char* rest) {
        return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(QString::fromLatin1(rest));
    };
    struct Case {
        QJsonObject header;
        bool asks;
    };
    // Only a higher major or minor number from the same application asks. Were the running version
    // 2.3, then 2.4.0 and 3.0.0 would ask, but 2.3.99 would not. An unreadable version and another
    // application's file load without a question.
    const Case cases[] = {
        { versionHeader(QStringLiteral("Quorlane"), version(running.major, running.minor + 1, "0 (1)")), true },
        { versionHeader(QStringLiteral("Quorlane"), version(running.major + 1, 0, "0 (1)")), true },
        { versionHeader(QStringLiteral("Quorlane"), version(running.major, running.minor, "99 (999)")), false },
        { versionHeader(QStringLiteral("Quorlane"), QStringLiteral("unknown")), false },
        { versionHeader(QStringLiteral("Other"), version(running.major + 1, 0, "0 (1)")), false },
    };
    const QJsonObject buttons = jsonObject(R"({"0": {"name": "Newer"}})");
    for (const Case& item : cases) {
        // Answer 0 goes on and 1 declines. Both are tried for cases that do not ask too, where the
        // answer must make no difference.
        for (int answer : { 0, 1 }) {
            // Made anew in each round and before the load, so the count of alerts starts afresh
            // and a question finds its answer.
            AlertAnswerer alerts([answer](const QString&, const QStringList&) { return answer; });
            auto scheme = Highlightscheme::create();
            const std::optional<bool> result = loadInto(scheme, withButtons(buttons, item.header));
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(alerts.shown, item.asks ? 1 : 0);
            const bool built = !item.asks || answer == 0;
            EXPECT_EQ(*result, built);
            // A declined file builds nothing: the board stays without buttons and, as checked
            // next, is not left importing.
            EXPECT_EQ(scheme->storedHighlightButtons().size(), built ? 1u : 0u);
            EXPECT_FALSE(scheme->isImporting());
            if (item.asks) {
                EXPECT_EQ(alerts.texts.front(), HighlightschemeFile::newerVersionMessage());
            }
        }
    }
    // A file without version member is never checked.
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 1; });
    // The answer in place is 1, so an unexpected question would decline the load and turn this
    // result to false, besides raising the count.
    EXPECT_EQ(loadInto(Highlightscheme::create(), QJsonObject { { QStringLiteral("buttons"), buttons } }), true);
    EXPECT_EQ(alerts.shown, 0);
}

TEST(HighlightschemeFile, LoadingInTheEditorLeavesNoUndoAndEndsTheLoadingState)
{
    HighlightschemeDocument document;
    UndoManager* undo = document.undoManager();
    // Puts a step on the undo stack first; without it, the later check that nothing can be undone
    // would hold even if loading cleared nothing.
    undo->registerUndo(&document, [] {});
    spinEventLoop(10);
    ASSERT_TRUE(undo->canUndo());
    std::optional<bool> result = loadInto(
        document.highlightscheme(), HighlightschemeFile::readFile(fixture("small.Qorlhighlightscheme"))->dictionary);
    EXPECT_EQ(result, true);
    spinEventLoop(20);
    EXPECT_FALSE(undo->canUndo());
    // An empty stack alone is not enough: with registration left off, edits made after loading
    // could not be undone either.
    EXPECT_TRUE(undo->isUndoRegistrationEnabled());
    EXPECT_FALSE(document.isLoading());
    EXPECT_EQ(document.loadingProgress(), 100);
    // Filling the board changes it through and through, yet the document must not ask to be saved
    // for it.
    EXPECT_FALSE(document.isDocumentEdited());
    // In the editor the names show as typed and appearance edits count.
    auto button = document.highlightscheme()->storedHighlightButtons().front();
    // The token stays visible and is not replaced by a value of the variable.
    EXPECT_EQ(button->name(), QStringLiteral("Attack [Home]"));
    EXPECT_TRUE(button->hasObservers());
}

} // namespace
