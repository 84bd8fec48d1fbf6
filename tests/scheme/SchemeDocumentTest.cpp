// The scheme editor's document: what it refuses to open, saves while the board loads, the read-only copy, and
// copying, cutting and pasting buttons and pictures.

#include "platform/DocumentError.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/PasteboardType.h"
#include "platform/UndoManager.h"
#include "remote/iDeviceInformation.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonArchive.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeFile.h"
#include "services/AES.h"
#include "services/DocumentCipherKeys.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/OtherUser.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QString typeName()
{
    return QString::fromLatin1(HighlightschemeDocument::typeName);
}

// A failed ASSERT leaves only this helper, so the test is marked as failed but its caller runs on.
// The file is closed when it goes out of scope, so the data can be read as soon as this returns.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Encodes a plain red picture in memory; the tests depend on its width and height, not on its
// content.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// An archive of the button class with the given entries only, as another writer might have made it.
class RawButtonArchive : public KeyedCoding {
public:
    explicit RawButtonArchive(QVariantMap entries)
        : m_entries(std::move(entries))
    {
    }
    // Answers with the class name of a real button archive, so the decoder takes these entries for
    // a button.
    QString keyedClassName() const override { return QString::fromLatin1(HighlightButtonArchive::archivedClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
            // Bool and Int values go through their own encode overloads, so they are stored as
            // plain values; all other types are stored as objects. This lets a case put a value of
            // the wrong kind under a known key.
            if (entry.value().typeId() == QMetaType::Bool)
                coder.encode(entry.key(), entry.value().toBool());
            else if (entry.value().typeId() == QMetaType::Int)
                coder.encode(entry.key(), static_cast<qint64>(entry.value().toInt()));
            else
                coder.encodeObject(entry.key(), entry.value());
        }
    }

private:
    QVariantMap m_entries;
};

// Gives null if archiving fails. EXPECT is used because ASSERT needs a function that returns void.
std::shared_ptr<HighlightButton> decodedRaw(const QVariantMap& entries)
{
    const auto data = KeyedArchiver::archivedData(std::make_shared<RawButtonArchive>(entries));
    EXPECT_TRUE(data);
    return data ? HighlightButtonArchive::button(*data) : nullptr;
}

class SchemeDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Switched off before the first edit, so undo steps do not depend on passes of the event
        // loop; the tests read the action name and undo straight after an edit.
        undo()->setGroupsByEvent(false);
    }
    Highlightscheme& scheme() { return *document.highlightscheme(); }
    UndoManager* undo() { return document.undoManager(); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Declared before the document, so the folder is removed only after the document is gone.
    QTemporaryDir dir;
    HighlightschemeDocument document;
};

TEST_F(SchemeDocumentTest, RefusesEmptyWrongTypeNonObjectAndEncipheredFiles)
{
    writeFile(path("empty.Qorlhighlightscheme"), {});
    // The result is an optional error: a value means the file was refused, an empty result means
    // success. saveReadOnlyCopy() is read the same way.
    auto error = document.readFromUrl(path("empty.Qorlhighlightscheme"), typeName());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription(), QStringLiteral("This file is empty."));

    // Valid JSON, but the top level is a list, and a board has to be an object.
    writeFile(path("list.Qorlhighlightscheme"), "[1, 2]");
    error = document.readFromUrl(path("list.Qorlhighlightscheme"), typeName());
    ASSERT_TRUE(error);
    // A refused file must not leave the document in its loading state.
    EXPECT_FALSE(document.isLoading());
    // The same bad file under a foreign type name reports the type, not the content.
    error = document.readFromUrl(path("list.Qorlhighlightscheme"), QStringLiteral("Qorl Report"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription(), localizedDescription(DocumentError::UnknownFileType));

    addButton(scheme(), QStringLiteral("Attack"));
    ASSERT_FALSE(document.saveReadOnlyCopy(path("copy.Qorlhighlightscheme")));
    // A second document reads the copy, so the refusal comes from the file itself and not from the
    // state of the document that wrote it.
    HighlightschemeDocument other;
    error = other.readFromUrl(path("copy.Qorlhighlightscheme"), typeName());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription(), localizedDescription(DocumentError::ReadOnlyFile));
    EXPECT_FALSE(other.isLoading());
}

TEST_F(SchemeDocumentTest, TheReadOnlyCopyDeciphersToTheBoardWithTheKeyOfTheSetting)
{
    addButton(scheme(), QStringLiteral("Attack"));
    addButton(scheme(), QStringLiteral("Defence"));
    ASSERT_FALSE(document.saveReadOnlyCopy(path("copy.Qorlhighlightscheme")));
    QFile file(path("copy.Qorlhighlightscheme"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto cipher = AES::withKeyString(DocumentCipherKeys::highlightscheme());
    ASSERT_TRUE(cipher);
    const auto text = cipher->decrypt(file.readAll());
    ASSERT_TRUE(text);
    // Compared as parsed objects, so key order and white space do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(text->toUtf8()).object(), QJsonDocument::fromJson(scheme().jsonData()).object());
    EXPECT_FALSE(document.isDocumentEdited());
    // Writing the copy does not count as saving the board: the document gets no file URL, and the
    // suggested name is still built from "Untitled".
    EXPECT_TRUE(document.fileUrl().isEmpty());
    EXPECT_EQ(document.readOnlyCopyName(), QStringLiteral("Untitled read-only"));

    // A place that cannot be written reports it and leaves no file.
    const QString blocked = path("missing/folder/copy.Qorlhighlightscheme");
    EXPECT_TRUE(document.saveReadOnlyCopy(blocked));
    EXPECT_FALSE(QFile::exists(blocked));
}

// A board saved into a folder another user may write into, its temporary swapped for a link to a private file of
// the analyst's the moment before it takes the board's name.
TEST_F(SchemeDocumentTest, ASaveDefeatedByASwappedTemporarySaysSoAndLeavesTheBoard)
{
    const otheruser::SharedFolder shared;
    // Starts out holding an error, so the check below passes only if the completion ran and
    // reported none.
    std::optional<Error> saved = Error("not called");
    document.saveAs(
        shared.folder + "/board.Qorlhighlightscheme", [&saved](const std::optional<Error>& error) { saved = error; });
    ASSERT_FALSE(saved);
    // An edit after the good save gives the next save something to write. The edited state may not
    // be set at once, hence the wait.
    scheme().addNewButton(QStringLiteral("add button"), HighlightButtonType::Event, {}, {}, true);
    ASSERT_TRUE(waitUntil([&] { return document.isDocumentEdited(); }));
    otheruser::expectSaveDefeatedBySwap(document, shared.secret);
}

TEST_F(SchemeDocumentTest, SavesWhileLoadingAreDroppedAndAFailedSaveStaysEdited)
{
    document.showLoadingIndicator();
    // The outer optional tells whether the completion ran, the inner one whether it got an error.
    // A dropped save still calls the completion, without an error, though no file appears.
    std::optional<std::optional<Error>> result;
    document.saveAs(
        path("loading.Qorlhighlightscheme"), [&result](const std::optional<Error>& error) { result = error; });
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_FALSE(QFile::exists(path("loading.Qorlhighlightscheme")));
    // Ends the loading state; until then a save would be dropped instead of failing, and the
    // second half would prove nothing.
    document.finishLoading();

    scheme().addNewButton(QStringLiteral("add button"), HighlightButtonType::Event, {}, {}, true);
    ASSERT_TRUE(waitUntil([&] { return document.isDocumentEdited(); }));
    // Emptied so that the answer to the first save cannot pass for the answer to the second.
    result.reset();
    document.saveAs(path("missing/folder/board.Qorlhighlightscheme"),
        [&result](const std::optional<Error>& error) { result = error; });
    ASSERT_TRUE(result);
    EXPECT_TRUE(*result);
    // The edit is not on disk, so the document must go on reporting it as unsaved.
    EXPECT_TRUE(document.isDocumentEdited());
}

TEST_F(SchemeDocumentTest, PastedButtonsStepAwayFromTheirSourceAndKeepWhatTheArchiveCarries)
{
    auto source = addButton(scheme(), QStringLiteral("Shot"), QRectF(40, 40, 120, 30));
    source->setType(HighlightButtonType::TimedEvent);
    source->setBackgroundColor(Qt::blue);
    source->setNameColor(Qt::yellow);
    source->setNameSize(17);
    source->setItalic(true);
    source->setAlignment(TextContextAlignment::maxYRight);
    source->setRotation(0.25);
    source->setBeforeClickTime(2.5);
    source->setLiveComment(HighlightButtonLiveComment::onEnd);
    source->setEventLinkBehaviour(HighlightEventBehaviour::threeLastActivated);
    source->setSendNotification(true);
    source->setNotificationCustomText(QStringLiteral("Shot!"));
    source->setOnlyAcceptLinkedEvents(true);
    // The hot key and the linked-events setting above are given to the source on purpose: the copy
    // lacks both, which shows they are left out and not merely unset.
    source->storeHotKey(HotKey(QStringLiteral("S"), 1, 0));
    QImage image(8, 4, QImage::Format_ARGB32);
    image.fill(Qt::green);
    source->setBackgroundImage(image);
    // copy() works on the selection, so the source has to be selected first.
    source->setSelected(true);

    document.copy();
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    // The pointer is tested before it is used, since the clipboard may hold no data.
    ASSERT_TRUE(clipboard && clipboard->hasFormat(QString::fromLatin1(PasteboardType::highlightButton)));
    document.paste();
    document.paste();
    const auto& buttons = scheme().storedHighlightButtons();
    ASSERT_EQ(buttons.size(), 3u);
    // Each paste moves 10 further in both directions, from (40, 40) to (50, 50) and then (60, 60),
    // so repeated pastes do not cover each other.
    EXPECT_EQ(buttons[1]->position(), QPointF(50, 50));
    EXPECT_EQ(buttons[2]->position(), QPointF(60, 60));
    // The selection moves from the source to the newest copy, and the cut below relies on that.
    EXPECT_EQ(scheme().selectedHighlightButtons(), Highlightscheme::ButtonList { buttons[2] });
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("paste button"));

    const HighlightButton& pasted = *buttons[1];
    // The copy gets an identity of its own, so the two buttons can be told apart.
    EXPECT_NE(pasted.uuid(), source->uuid());
    EXPECT_EQ(pasted.rawName(), QStringLiteral("Shot"));
    EXPECT_EQ(pasted.type(), HighlightButtonType::TimedEvent);
    EXPECT_EQ(pasted.backgroundColor(), QColor(Qt::blue));
    EXPECT_EQ(pasted.nameColor(), QColor(Qt::yellow));
    EXPECT_EQ(pasted.nameSize(), 17);
    EXPECT_TRUE(pasted.italic());
    EXPECT_EQ(pasted.alignment(), TextContextAlignment::maxYRight);
    // 0.25 and 2.5 have exact binary forms, so comparing them with EXPECT_EQ is sound.
    EXPECT_EQ(pasted.rotation(), 0.25);
    EXPECT_EQ(pasted.size(), QSizeF(120, 30));
    EXPECT_EQ(pasted.beforeClickTime(), 2.5);
    EXPECT_EQ(pasted.liveComment(), HighlightButtonLiveComment::onEnd);
    EXPECT_EQ(pasted.eventLinkBehaviour(), HighlightEventBehaviour::threeLastActivated);
    EXPECT_TRUE(pasted.sendNotification());
    EXPECT_EQ(pasted.notificationCustomText(), QStringLiteral("Shot!"));
    ASSERT_TRUE(pasted.backgroundImage());
    EXPECT_EQ(pasted.backgroundImage()->size(), QSize(8, 4));
    EXPECT_FALSE(pasted.hotKey());
    EXPECT_FALSE(pasted.onlyAcceptLinkedEvents());

    // Cut takes the selected button with it.
    document.cut();
    // Only the last copy was selected, so three buttons become two; pasting what was cut brings
    // the third back.
    EXPECT_EQ(scheme().storedHighlightButtons().size(), 2u);
    document.paste();
    EXPECT_EQ(scheme().storedHighlightButtons().size(), 3u);
}

TEST_F(SchemeDocumentTest, ArchivesFromOtherWritersFallBackEntryByEntry)
{
    // Each case lists the entries present in the archive and a check on the button decoded from
    // them.
    struct Case {
        QVariantMap entries;
        std::function<void(const HighlightButton&)> check;
    };
    const Case cases[] = {
        { { { "liveComment", true } },
            [](const HighlightButton& b) { EXPECT_EQ(b.liveComment(), HighlightButtonLiveComment::onClick); } },
        { {},
            [](const HighlightButton& b) {
                // With no entries at all the button still decodes. An absent alignment gives
                // minYLeft, whereas the number 12 in the next case gives center, so a missing
                // entry and an unusual one fall back differently.
                EXPECT_EQ(b.alignment(), TextContextAlignment::minYLeft);
                EXPECT_EQ(b.allowChangeState(), HighlightButtonAllowChangeStateType::always);
                EXPECT_EQ(b.type(), HighlightButtonType::Highlight);
                EXPECT_FALSE(b.overlapHighlight());
                EXPECT_FALSE(b.displayName());
                EXPECT_EQ(b.nameColor(), QColor(Qt::white));
            } },
        { { { "alignment", 12 } },
            [](const HighlightButton& b) { EXPECT_EQ(b.alignment(), TextContextAlignment::center); } },
        { { { "allowChangeState", 7 } },
            [](const HighlightButton& b) {
                // The same split as for alignment: the number 7 gives ifInactive, but a missing
                // entry gives always.
                EXPECT_EQ(b.allowChangeState(), HighlightButtonAllowChangeStateType::ifInactive);
            } },
        { { { "type", QStringLiteral("Timed Event") }, { "name", 7 } },
            [](const HighlightButton& b) {
                // The type is read from its text. The name holds a number where text belongs, and
                // only that entry is lost; the rest of the button survives.
                EXPECT_EQ(b.type(), HighlightButtonType::TimedEvent);
                EXPECT_EQ(b.rawName(), QString());
            } },
    };
    for (const Case& c : cases) {
        auto button = decodedRaw(c.entries);
        ASSERT_TRUE(button);
        c.check(*button);
    }
    // Another class, or no archive at all, is skipped.
    EXPECT_FALSE(HighlightButtonArchive::button(QByteArray("not an archive")));
    QMimeData mime;
    QByteArray items;
    QDataStream stream(&items, QIODevice::WriteOnly);
    // The pasteboard data is a count followed by one byte array per button. Each array carries its
    // own length, so the junk entry can be skipped and the valid one after it is still found: two
    // entries, one button.
    stream << quint32(2) << QByteArray("junk")
           << HighlightButtonArchive::archivedData(std::make_shared<HighlightButton>());
    mime.setData(QString::fromLatin1(PasteboardType::highlightButton), items);
    document.paste(mime);
    EXPECT_EQ(scheme().storedHighlightButtons().size(), 1u);
}

TEST_F(SchemeDocumentTest, APastedPictureBecomesAButtonOrTheSelectionsBackground)
{
    QMimeData mime;
    mime.setData(QStringLiteral("image/png"), png(400, 100));
    document.paste(mime);
    ASSERT_EQ(scheme().storedHighlightButtons().size(), 1u);
    auto made = scheme().storedHighlightButtons().front();
    // The longer side is brought down to 200 and the aspect is kept: 400 x 100 is halved to 200 x
    // 50.
    EXPECT_EQ(made->size(), QSizeF(200, 50));
    ASSERT_TRUE(made->backgroundImage());
    EXPECT_TRUE(made->selected());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("add button"));
    // One undo takes the new button away again, so the next part starts from an empty board.
    undo()->undo();
    EXPECT_TRUE(scheme().storedHighlightButtons().empty());

    // A portrait picture from a file, on two selected buttons: one step.
    auto a = addButton(scheme(), QStringLiteral("A"), QRectF(10, 10, 150, 25));
    auto b = addButton(scheme(), QStringLiteral("B"), QRectF(10, 50, 150, 25));
    a->setSelected(true);
    b->setSelected(true);
    writeFile(path("tall.png"), png(50, 100));
    QMimeData file;
    file.setUrls({ QUrl::fromLocalFile(path("tall.png")) });
    // Clears earlier steps, so that canUndo() being false after a single undo proves both buttons
    // were changed in one step.
    undo()->removeAllActions();
    document.paste(file);
    ASSERT_TRUE(a->backgroundImage() && b->backgroundImage());
    // As a background the picture keeps its own 50 x 100 pixels, and the buttons keep their place
    // on the board.
    EXPECT_EQ(b->backgroundImage()->size(), QSize(50, 100));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("change background image"));
    undo()->undo();
    EXPECT_FALSE(a->backgroundImage());
    EXPECT_FALSE(b->backgroundImage());
    EXPECT_FALSE(undo()->canUndo());

    // A picture that does not decode, or is too large, changes nothing.
    QMimeData broken;
    // Begins like a PNG but holds no picture. Both buttons are still selected, so a decoded result
    // would have become their background.
    broken.setData(QStringLiteral("image/png"), QByteArray("\x89PNG broken"));
    document.paste(broken);
    // With nothing selected, the next picture would become a new button, which the unchanged count
    // of 2 rules out.
    scheme().deselectAllButtons();
    QMimeData huge;
    // Only the width is large here; 9000 pixels on one side is enough for the picture to be turned
    // down.
    huge.setData(QStringLiteral("image/png"), png(9000, 10));
    document.paste(huge);
    EXPECT_EQ(scheme().storedHighlightButtons().size(), 2u);
    EXPECT_FALSE(a->backgroundImage());
}

TEST_F(SchemeDocumentTest, APortraitTiffGivesAButtonTwoHundredHigh)
{
    QImage image(100, 400, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    // Writing TIFF depends on an optional Qt plugin, so the test is skipped where it is absent
    // instead of failing.
    if (!image.save(&buffer, "TIFF"))
        GTEST_SKIP() << "no TIFF image plugin (qt6-image-formats-plugins)";
    QMimeData mime;
    mime.setData(QStringLiteral("image/tiff"), tiff);
    document.paste(mime);
    ASSERT_EQ(scheme().storedHighlightButtons().size(), 1u);
    // Here the height is the longer side: 100 x 400 is halved to 50 x 200.
    EXPECT_EQ(scheme().storedHighlightButtons().front()->size(), QSizeF(50, 200));
}

} // namespace

namespace {

using SchemeKeys = PreferenceIdentifier::Highlight;

struct FitTest : SchemeDocumentTest {
    // The chosen device is kept in Preferences, which outlive the fixture; left in place, it would
    // also break the test that expects no device.
    void TearDown() override
    {
        Preferences::remove(QString::fromLatin1(SchemeKeys::HighlightschemeLastDevice));
        Preferences::remove(QString::fromLatin1(SchemeKeys::HighlightschemeLastDeviceOrientation));
    }
    // fitToDeviceBounds() takes neither device nor orientation as an argument, so both are set up
    // through Preferences. Both sizes are stored, and the orientation text decides which one
    // applies.
    void chooseDevice(QSizeF landscape, QSizeF portrait, const QString& orientation)
    {
        // Registered before use, so that the stored device can be turned back into an object of
        // this class.
        iDeviceInformation::registerKeyedClass();
        Preferences::set(QString::fromLatin1(SchemeKeys::HighlightschemeLastDevice),
            KeyedCoding::toVariant(
                std::make_shared<iDeviceInformation>(QStringLiteral("Tablet"), landscape, portrait)));
        Preferences::set(QString::fromLatin1(SchemeKeys::HighlightschemeLastDeviceOrientation), orientation);
    }
};

TEST_F(FitTest, TheBoardIsScaledOntoTheChosenDeviceInOneStep)
{
    auto a = addButton(scheme(), QStringLiteral("A"), QRectF(10, 20, 100, 50));
    auto b = addButton(scheme(), QStringLiteral("B"), QRectF(210, 170, 100, 50));
    chooseDevice(QSizeF(1024, 768), QSizeF(768, 1024), QStringLiteral("landscape"));
    document.fitToDeviceBounds(false);
    // The buttons reach to 310 across and 220 down; adding the left margin of 10 and the top
    // margin of 20 gives 320 and 240. The height to fill is 768 less 25, which is 743. So x is
    // 3.2, and A moves from 10 to 32 and widens from 100 to 320, while y is about 3.1.
    const double x = 1024.0 / 320, y = 743.0 / 240;
    EXPECT_EQ(a->rect(), QRectF(10 * x, 20 * y, 100 * x, 50 * y));
    EXPECT_EQ(b->rect(), QRectF(210 * x, 170 * y, 100 * x, 50 * y));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("resize to bounds"));
    undo()->undo();
    EXPECT_EQ(b->rect(), QRectF(210, 170, 100, 50));
    // One undo restored the board and nothing is left to undo, so moving and resizing both buttons
    // was a single step.
    EXPECT_FALSE(undo()->canUndo());

    // Keeping the aspect: both axes by the smaller factor; portrait takes the other size.
    chooseDevice(QSizeF(1024, 768), QSizeF(320, 265), QStringLiteral("portrait"));
    document.fitToDeviceBounds(true);
    EXPECT_EQ(b->rect(), QRectF(210, 170, 100, 50));
    EXPECT_EQ(a->rect(), QRectF(10, 20, 100, 50));
}

TEST_F(FitTest, WithoutAChosenDeviceItSaysSo)
{
    // Set up before the call so that it can answer the alert with 0. The alert may come up later
    // than the call returns, hence the wait on the count.
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    addButton(scheme(), QStringLiteral("A"), QRectF(10, 20, 100, 50));
    document.fitToDeviceBounds(false);
    ASSERT_TRUE(waitUntil([&] { return alerts.shown == 1; }));
    EXPECT_EQ(alerts.texts.front(), QStringLiteral("Make sure you have iDevice bounds selected."));
    // No step is recorded when there is nothing to fit to.
    EXPECT_FALSE(undo()->canUndo());
}

TEST(iDeviceInformation, TheLayoutsKeepTheirSizesThroughTheArchive)
{
    const auto& devices = iDeviceInformation::devices();
    ASSERT_EQ(devices.size(), 10u);
    EXPECT_EQ(devices.back()->displayName(), QStringLiteral("iPad Pro 12.9"));
    EXPECT_EQ(devices.back()->size(QStringLiteral("portrait")), QSizeF(1024, 1227));
    iDeviceInformation::registerKeyedClass();
    // Index 7 is tied to the order of the list; moving or inserting a layout means changing the
    // expected name and sizes below.
    const auto data = KeyedArchiver::archivedData(devices[7]);
    ASSERT_TRUE(data);
    const auto back = KeyedUnarchiver::unarchivedObjectOfClass<iDeviceInformation>(
        *data, { QString::fromLatin1(iDeviceInformation::archivedClassName), QStringLiteral("NSString") });
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)->displayName(), QStringLiteral("iPad Pro 10.5"));
    // Both sizes are checked because neither follows from the other: 1112 x 714 is not 834 x 992
    // with its sides swapped.
    EXPECT_EQ((*back)->landscape(), QSizeF(1112, 714));
    EXPECT_EQ((*back)->portrait(), QSizeF(834, 992));
}

} // namespace
