// Drops onto the canvas: picture files become Visual buttons; dragged state rows are copied onto another button.

#include "platform/IndexSet.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeStateDrag.h"
#include "scheme/ui/HighlightschemeView.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Sends drag events to a canvas and checks which of them are accepted and what they leave on the
// board. The data is either file URLs into a temporary folder, or state rows together with the
// index of the button they come from. dragAndDrop() plays enter, move and drop in that order and
// returns the last two answers. Board and undo manager belong to the document that the canvas
// shows, so the tests read the effect of a drop, or its absence, there.
class CanvasDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        undo()->setGroupsByEvent(false);
        parent.resize(800, 600);
        canvas = new HighlightschemeView(&parent);
        canvas->resize(800, 600);
        canvas->setDocument(&document);
    }

    Highlightscheme& scheme() { return *document.highlightscheme(); }
    UndoManager* undo() { return document.undoManager(); }
    // Writes a real image file, since the drop hands over a path and not pixels. The format is
    // passed separately, so the encoding doesn't hang on the file name.
    QString picture(const char* name, QSize size, const char* format)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = folder.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    static std::unique_ptr<QMimeData> files(const QStringList& paths)
    {
        auto mime = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime->setUrls(urls);
        return mime;
    }
    // What the canvas answers to a drag moving over the point, then to the drop there.
    std::pair<bool, bool> dragAndDrop(const QMimeData& mime, const QPointF& point)
    {
        // A widget has to accept the enter event before Qt gives it moves and a drop, so this one
        // must come first.
        QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &enter);
        QDragMoveEvent move(point.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Move and drop start out ignored, so true means that they were accepted on the way. The
        // drop is sent even after a refused move, which lets a test check both answers.
        move.ignore();
        QApplication::sendEvent(canvas, &move);
        QDropEvent drop(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        drop.ignore();
        QApplication::sendEvent(canvas, &drop);
        return { move.isAccepted(), drop.isAccepted() };
    }

    QTemporaryDir folder;
    HighlightschemeDocument document;
    QWidget parent;
    HighlightschemeView* canvas = nullptr;
};

// The button's top left corner lands on the drop point, and the new button replaces Old as the
// selection.
TEST_F(CanvasDropTest, APictureFileBecomesAVisualButtonAtTheDropPointWithItsLongerSideAtMost200)
{
    struct Case {
        const char* file;
        const char* format;
        QSize size;
        QSizeF button;
    };
    // The longer side comes down to 200 and the other by the same factor: 400x100 is halved to
    // 200x50, and 100x400 to 50x200. 150x120 already fits and is not enlarged.
    const Case cases[] = {
        { "wide.png", "PNG", { 400, 100 }, { 200, 50 } },
        { "tall.jpg", "JPEG", { 100, 400 }, { 50, 200 } },
        { "small.png", "PNG", { 150, 120 }, { 150, 120 } },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.file);
        addButton(scheme(), QStringLiteral("Old"))->setSelected(true);
        const auto mime
            = files({ picture(item.file, item.size, item.format), picture("second.png", { 10, 10 }, "PNG") });
        EXPECT_EQ(dragAndDrop(*mime, { 300, 200 }), std::pair(true, true));
        const auto& buttons = scheme().storedHighlightButtons();
        ASSERT_EQ(buttons.size(), 2u) << "one button, for the first file only";
        const auto& button = buttons.back();
        EXPECT_EQ(button->type(), HighlightButtonType::Visual);
        EXPECT_EQ(button->position(), QPointF(300, 200));
        EXPECT_EQ(button->size(), item.button);
        ASSERT_TRUE(button->backgroundImage());
        // Scaling touches the button alone; the image keeps its full pixel size, such as 400x100
        // behind a 200x50 button.
        EXPECT_EQ(button->backgroundImage()->size(), item.size);
        EXPECT_EQ(scheme().selectedHighlightButtons(), Highlightscheme::ButtonList { button });
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("add button"));
        undo()->undo();
        EXPECT_EQ(scheme().storedHighlightButtons().size(), 1u);
        // Undo leaves Old behind. Without this reset the next case would count three buttons
        // instead of two.
        scheme().setStoredHighlightButtons({});
        undo()->removeAllActions();
    }
}

TEST_F(CanvasDropTest, ABrokenPictureIsRefusedWithAMessageAndOtherFilesAreNotTaken)
{
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    const QString broken = folder.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes begin like a PNG file and go on as plain text, so name and beginning suggest a
    // picture but it can't be decoded.
    file.write("\x89PNG\r\n\x1a\n not a picture after all");
    file.close();
    EXPECT_FALSE(dragAndDrop(*files({ broken }), { 50, 50 }).second);
    // The message need not be up yet when the drop returns, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return alerts.shown == 1; }));
    EXPECT_TRUE(alerts.texts.front().contains(QStringLiteral("broken.png")));

    const QString text = folder.filePath(QStringLiteral("notes.txt"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("plain words");
    notes.close();
    EXPECT_EQ(dragAndDrop(*files({ text }), { 50, 50 }), std::pair(false, false));
    EXPECT_TRUE(scheme().storedHighlightButtons().empty());
    EXPECT_FALSE(undo()->canUndo());
}

// The picture itself is good, so the refusal comes from the board's state. Read-only is lifted
// before loading begins, so that the two states are tried apart.
TEST_F(CanvasDropTest, ReadOnlyAndLoadingBoardsTakeNoPicture)
{
    const auto mime = files({ picture("a.png", { 20, 20 }, "PNG") });
    scheme().setReadOnly(true);
    EXPECT_EQ(dragAndDrop(*mime, { 50, 50 }), std::pair(false, false));
    scheme().setReadOnly(false);
    document.showLoadingIndicator();
    EXPECT_EQ(dragAndDrop(*mime, { 50, 50 }), std::pair(false, false));
    document.finishLoading();
    EXPECT_TRUE(scheme().storedHighlightButtons().empty());
}

// A drag names its source by index in the board's button list, where Source is 0, and the states
// by row. Of the drop points, (20, 20) lies in Source, (20, 110) in Target and (20, 210) in
// Picture.
TEST_F(CanvasDropTest, StateRowsAreCopiedOntoTheButtonUnderTheDrop)
{
    using Drag = HighlightschemeStateDrag::Kind;
    auto source = addButton(scheme(), QStringLiteral("Source"), { 10, 10, 100, 30 });
    auto target = addButton(scheme(), QStringLiteral("Target"), { 10, 100, 100, 30 });
    auto visual = addButton(scheme(), QStringLiteral("Picture"), { 10, 200, 100, 30 });
    auto other = addButton(scheme(), QStringLiteral("Other"), { 200, 10, 100, 30 });
    visual->setType(HighlightButtonType::Visual);
    auto alternates = std::make_shared<HighlightButtonAlternateStates>(source);
    source->setAlternateStates(alternates);
    // The drags carry rows 0 and 1, so the third state must not turn up on the target.
    for (const auto& [name, condition] : { std::pair(QStringLiteral("Waits for other"), other),
             std::pair(QStringLiteral("Waits for target"), target), std::pair(QStringLiteral("Unused"), other) })
        alternates->elements().push_back(
            HighlightButtonAlternateState::create(name, QColor(Qt::red), nullptr, { condition }, alternates));
    auto pushes = std::make_shared<HighlightButtonPushStates>(source);
    source->setPushStates(pushes);
    for (const auto& [name, pushed] :
        { std::pair(QStringLiteral("Pushes other"), other), std::pair(QStringLiteral("Pushes target"), target) })
        pushes->elements().push_back(std::make_shared<HighlightButtonPushState>(
            name, QColor(Qt::blue), nullptr, pushed, HighlightButtonPushActionType::activate, pushes));
    // Read once the source's states are in place, so that a later rise comes from the drops.
    const auto changes = scheme().changeCounter();

    // Onto its own button, and push states onto a Visual button: no drop.
    const auto rows = IndexSet::fromIndexes({ 0, 1 });
    EXPECT_EQ(dragAndDrop(*HighlightschemeStateDrag::mimeData(Drag::alternateStates, 0, rows), { 20, 20 }),
        std::pair(false, false));
    EXPECT_FALSE(dragAndDrop(*HighlightschemeStateDrag::mimeData(Drag::pushStates, 0, rows), { 20, 210 }).first);
    EXPECT_FALSE(visual->pushStates());

    // The state that waits for the target itself, and the push onto the target itself, are left out.
    EXPECT_EQ(dragAndDrop(*HighlightschemeStateDrag::mimeData(Drag::alternateStates, 0, rows), { 20, 110 }),
        std::pair(true, true));
    ASSERT_TRUE(target->alternateStates());
    ASSERT_EQ(target->alternateStates()->elements().size(), 1u);
    const auto& copied = target->alternateStates()->elements().front();
    EXPECT_EQ(copied->name(), QStringLiteral("Waits for other"));
    EXPECT_EQ(copied->conditionalButtons(), (std::vector<std::shared_ptr<HighlightButton>> { other }));
    // A copy must refer to the list that now holds it; a link to the source's list would tie it to
    // the wrong button.
    EXPECT_EQ(copied->states(), target->alternateStates());
    EXPECT_NE(copied, alternates->elements().front());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("copy alternate states"));

    EXPECT_EQ(dragAndDrop(*HighlightschemeStateDrag::mimeData(Drag::pushStates, 0, rows), { 20, 110 }),
        std::pair(true, true));
    ASSERT_TRUE(target->pushStates());
    ASSERT_EQ(target->pushStates()->elements().size(), 1u);
    EXPECT_EQ(target->pushStates()->elements().front()->pushedButton(), other);
    EXPECT_GT(scheme().changeCounter(), changes) << "the copies are saved with the board";
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("copy push states"));

    // Each drop is one step; a button without states of the kind has no rows to give.
    ASSERT_TRUE(undo()->undo());
    // Steps come off in reverse order, push states first. Undo empties the target's lists but
    // leaves them in place, so they can be read here without a null check.
    EXPECT_TRUE(target->pushStates()->elements().empty());
    ASSERT_TRUE(undo()->undo());
    EXPECT_TRUE(target->alternateStates()->elements().empty());
    // Index 3 is Other, which was given no push states.
    EXPECT_FALSE(dragAndDrop(*HighlightschemeStateDrag::mimeData(Drag::pushStates, 3, rows), { 20, 110 }).second);
    EXPECT_TRUE(target->pushStates()->elements().empty());
}

// A state drag has two parts, the source in its own data type and the rows under plain text. A
// fault in either refuses the whole drop and leaves no undo step.
TEST_F(CanvasDropTest, MalformedStateDragsAreRefused)
{
    auto source = addButton(scheme(), QStringLiteral("Source"), { 10, 10, 100, 30 });
    addButton(scheme(), QStringLiteral("Target"), { 10, 100, 100, 30 });
    auto states = std::make_shared<HighlightButtonAlternateStates>(source);
    source->setAlternateStates(states);
    // A state without conditions can't be left out for waiting on the target, so the good drop at
    // the end has something to copy.
    states->elements().push_back(
        HighlightButtonAlternateState::create(QStringLiteral("Alone"), std::nullopt, nullptr, {}, states));
    const QString type = QStringLiteral("com.Quorlane.highlightButtonAlternateStateButton");
    struct Case {
        const char* what;
        QByteArray payload;
        QByteArray rows;
    };
    // Taken from a real drag, so the test need not spell out how rows are encoded.
    const QByteArray goodRows = HighlightschemeStateDrag::mimeData(
        HighlightschemeStateDrag::Kind::alternateStates, 0, IndexSet::fromIndexes({ 0 }))
                                    ->data(QStringLiteral("text/plain"));
    // Seven and nine bytes are refused, eight is the accepted length. With two buttons on the
    // board, the valid sources are 0 and 1. The payload with embedded zero bytes states its
    // length, as it would otherwise end at the first zero. The last case mixes row 0, which
    // exists, with row 3, which doesn't: one bad row refuses the good one too.
    const Case cases[] = {
        { "short payload", QByteArray(7, '\0'), goodRows },
        { "long payload", QByteArray(9, '\0'), goodRows },
        { "source past the list", QByteArray("\x05\0\0\0\0\0\0\0", 8), goodRows },
        { "negative source", QByteArray(8, '\xff'), goodRows },
        { "rows that are no archive", QByteArray(8, '\0'), QByteArray("rows") },
        { "no rows", QByteArray(8, '\0'), QByteArray() },
        { "a row past the states", QByteArray(8, '\0'),
            HighlightschemeStateDrag::mimeData(
                HighlightschemeStateDrag::Kind::alternateStates, 0, IndexSet::fromIndexes({ 0, 3 }))
                ->data(QStringLiteral("text/plain")) },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        QMimeData mime;
        mime.setData(type, item.payload);
        // For the case without rows the plain text part is left out altogether, not added empty.
        if (!item.rows.isEmpty())
            mime.setData(QStringLiteral("text/plain"), item.rows);
        EXPECT_FALSE(dragAndDrop(mime, { 20, 110 }).second);
    }
    EXPECT_FALSE(undo()->canUndo());
    // The same data types and drop point with valid contents are accepted, which shows that the
    // refusals above came from the contents.
    QMimeData good;
    good.setData(type, QByteArray(8, '\0'));
    good.setData(QStringLiteral("text/plain"), goodRows);
    EXPECT_TRUE(dragAndDrop(good, { 20, 110 }).second);
}

} // namespace
