#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectText.h"
#include "drawing/ui/DrawingToolTextEditorViewController.h"
#include "drawing/ui/DrawingToolSubToolbar.h"
#include "drawing/ui/DrawingToolTextEditorWindowController.h"
#include "tests/app/DrawingWindowSupport.h"
#include "widgets/FontFamilyPopUp.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>

namespace {

// Chooses the pop-up's item `index` as a user does: opens its list and clicks the item.
void chooseFromPopUp(QComboBox& popUp, int index)
{
    popUp.showPopup();
    QAbstractItemView* list = popUp.view();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
    const QModelIndex item = popUp.model()->index(index, 0);
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    ASSERT_TRUE(waitUntil([&] { return !list->isVisible(); }));
}

} // namespace

// The drawing's default text font is Verdana, which this computer lacks (DejaVu Sans draws it), in a window that
// draws; `other` is an installed font of another name.
class DrawingTextEditorEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_FFMPEG();
        if (QFontDatabase::hasFamily(QStringLiteral("Verdana")))
            GTEST_SKIP() << "Verdana is installed here";
        const auto found = std::find_if(installed.begin(), installed.end(),
            [](const QString& family) { return family != QLatin1String("DejaVu Sans"); });
        ASSERT_NE(found, installed.end()) << "a second installed font";
        other = *found;
        Preferences::set(fontKey, QStringLiteral("Verdana"));
        window.open(folder, folder.filePath(QStringLiteral("Text.Qorlproject")));
    }

    const QStringList installed = QFontDatabase::families();
    const QString fontKey
        = QString::fromLatin1(PreferenceIdentifier::DrawingTool::Text::DrawingToolTextFontFamilyNameV2);
    QString other;
    QTemporaryDir folder;
    DrawingWindow window;
};

// A new text in the drawing's default font, which this computer lacks: its editor shows that font by its own name
// with the one that draws it, lists the installed ones, and a font chosen there is the text's.
TEST_F(DrawingTextEditorEndToEnd, ShowsTheTextsFontAndChangesIt)
{
    window.useTool(DrawingObjectType::text);
    QTest::mouseClick(window.overlay, Qt::LeftButton, {}, window.at(0.3, 0.6));
    DrawingToolTextEditorWindowController* editor = window.overlay->textEditor();
    ASSERT_TRUE(waitUntil([&] { return editor->isVisible(); }));
    const auto text = editor->contentViewController()->drawingObject();
    ASSERT_TRUE(text);
    FontFamilyPopUp* fonts = editor->fonts();
    EXPECT_EQ(fonts->currentText().toStdString(), "Verdana, shown as DejaVu Sans");
    EXPECT_EQ(fonts->count(), int(installed.size()) + 1);
    EXPECT_GE(fonts->findText(other), 0);

    chooseFromPopUp(*fonts, fonts->findText(other));
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(text->fontFamilyName(), other);
    EXPECT_EQ(QFontInfo(editor->contentViewController()->textField()->currentFont()).family(), other);
    EXPECT_EQ(Preferences::get(fontKey, QVariant()).toString(), other);
    // The stored drawing, which the export and the next opening read.
    EXPECT_TRUE(waitUntil([&] {
        const auto drawing = window.tagged->animatedDrawingInCurrentAngle();
        const auto stored = drawing && drawing->objects.size() == 1
            ? std::dynamic_pointer_cast<DrawingObjectText>(drawing->objects.front()->objects.front())
            : nullptr;
        return stored && stored->fontFamilyName() == other;
    }));
    // The lacking font chosen again is stored by its own name, not by the item's title.
    chooseFromPopUp(*fonts, 0);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(text->fontFamilyName().toStdString(), "Verdana");

    QTest::keyClick(editor, Qt::Key_Escape);
    window.useTool(DrawingObjectType::none);
    window.closeSaved();
}

// The options strip above the picture tells the same of a text's lacking font as the editor, and its font box changes
// the text's font the same way: an installed one by its name, the lacking one again by its own name.
TEST_F(DrawingTextEditorEndToEnd, TheOptionsBarShowsTheFontAsTheEditorDoes)
{
    window.useTool(DrawingObjectType::text);
    DrawingToolSubToolbarView* bar = window.toolbar->subToolbar()->bar(DrawingObjectType::text);
    ASSERT_TRUE(bar);
    auto* fonts = bar->findChild<QComboBox*>(QStringLiteral("font"));
    ASSERT_TRUE(fonts);
    ASSERT_TRUE(waitUntil([&] { return fonts->isVisible(); }));
    EXPECT_EQ(fonts->currentText().toStdString(), "Verdana, shown as DejaVu Sans");
    EXPECT_EQ(fonts->count(), int(installed.size()) + 1);

    QTest::mouseClick(window.overlay, Qt::LeftButton, {}, window.at(0.3, 0.6));
    DrawingToolTextEditorWindowController* editor = window.overlay->textEditor();
    ASSERT_TRUE(waitUntil([&] { return editor->isVisible(); }));
    const auto text = editor->contentViewController()->drawingObject();
    ASSERT_TRUE(text);
    EXPECT_EQ(fonts->currentText().toStdString(), "Verdana, shown as DejaVu Sans");
    EXPECT_EQ(fonts->count(), int(installed.size()) + 1);

    chooseFromPopUp(*fonts, fonts->findText(other));
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(text->fontFamilyName(), other);
    EXPECT_EQ(Preferences::get(fontKey, QVariant()).toString(), other);
    // The lacking font chosen again is the text's and the default by its own name, not by the item's title.
    chooseFromPopUp(*fonts, 0);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(text->fontFamilyName().toStdString(), "Verdana");
    EXPECT_EQ(Preferences::get(fontKey, QVariant()).toString().toStdString(), "Verdana");
    EXPECT_EQ(fonts->count(), int(installed.size()) + 1);

    QTest::keyClick(editor, Qt::Key_Escape);
    window.useTool(DrawingObjectType::none);
    window.closeSaved();
}
