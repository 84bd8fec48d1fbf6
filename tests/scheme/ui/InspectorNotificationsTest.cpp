// The notifications inspector of the scheme editor: what a Visual button and a mixed selection show, and the
// undo steps its two edits make.

#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/ui/InspectorNotificationsViewController.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the inspector against a scheme document and reads the outcome back from its widgets, the
// buttons and the undo manager. A test adds buttons and passes some to select(), which also
// refreshes the inspector, then edits through a click on the check box or through commitText().
// The fixture's helpers all work on one document, so flags and texts set early in a test still
// hold in its later parts.
struct InspectorNotifications : ::testing::Test {
    void SetUp() override
    {
        // With grouping by event off, a test can call undo() right after an edit, without a turn
        // of the event loop in between.
        document.undoManager()->setGroupsByEvent(false);
        inspector.loadViewIfNeeded();
    }
    Highlightscheme& scheme() { return *document.highlightscheme(); }
    UndoManager* undo() { return document.undoManager(); }
    std::shared_ptr<HighlightButton> add(const char* name, HighlightButtonType type = HighlightButtonType::Highlight)
    {
        auto button = addButton(scheme(), QString::fromLatin1(name));
        button->setType(type);
        return button;
    }
    // Replaces the whole selection, then refreshes the inspector by hand. A test that changes a
    // button afterwards has to call update() itself before it reads the widgets.
    void select(const Highlightscheme::ButtonList& buttons)
    {
        scheme().deselectAllButtons();
        for (const auto& button : buttons)
            button->setSelected(true);
        inspector.update();
    }
    void commitText(const QString& text)
    {
        // Setting a line edit's text in code does not count as finished editing in Qt, so the
        // commit handler is called directly.
        inspector.customNotificationText()->setText(text);
        inspector.customNotificationTextCommitted();
    }

    HighlightschemeDocument document;
    // Constructed with the document's address, so it must stay declared below the document:
    // members are built in this order and destroyed in reverse.
    InspectorNotificationsViewController inspector { &document };
};

TEST_F(InspectorNotifications, AVisualButtonAloneOffersNothingButASelectionWithOneIsEditedWhole)
{
    auto visual = add("Logo", HighlightButtonType::Visual);
    // Gives the button a text of its own, so the empty field checked below means the text is
    // withheld, not that there is none.
    visual->setNotificationCustomText(QStringLiteral("kept"));
    auto goal = add("Goal");
    select({ visual });
    EXPECT_FALSE(inspector.sendNotifications()->isEnabled());
    EXPECT_FALSE(inspector.customNotificationText()->isEnabled());
    EXPECT_TRUE(inspector.customNotificationText()->text().isEmpty());

    select({ visual, goal });
    EXPECT_TRUE(inspector.sendNotifications()->isEnabled());
    EXPECT_TRUE(inspector.customNotificationText()->isEnabled());
    inspector.sendNotifications()->click();
    EXPECT_TRUE(visual->sendNotification());
    EXPECT_TRUE(goal->sendNotification());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("change send notification"));
}

TEST_F(InspectorNotifications, MixedStatesAndTextsAndTheirSteps)
{
    auto sending = add("Sending");
    auto silent = add("Silent");
    // These setters act on the buttons directly. The later check that nothing is left to undo
    // relies on them recording no step.
    sending->setSendNotification(true);
    sending->setNotificationCustomText(QStringLiteral("Goal!"));
    silent->setNotificationCustomText(QStringLiteral("Shot"));
    select({ sending, silent });
    EXPECT_EQ(inspector.sendNotifications()->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(inspector.customNotificationText()->text().isEmpty());
    EXPECT_TRUE(inspector.customNotificationText()->placeholderText().isEmpty());

    // One text for both in one step, undone to each one's own.
    commitText(QStringLiteral("Chance"));
    EXPECT_EQ(sending->notificationCustomText(), QStringLiteral("Chance"));
    EXPECT_EQ(silent->notificationCustomText(), QStringLiteral("Chance"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("change notification custom text"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(sending->notificationCustomText(), QStringLiteral("Goal!"));
    EXPECT_EQ(silent->notificationCustomText(), QStringLiteral("Shot"));

    // An emptied text is no text at all.
    select({ sending });
    commitText(QString());
    // Tests for an absent value; a stored empty string would not pass.
    EXPECT_FALSE(sending->notificationCustomText());
    inspector.update();
    EXPECT_TRUE(inspector.customNotificationText()->text().isEmpty());

    // Turning sending off disables the field and keeps the text.
    sending->setNotificationCustomText(QStringLiteral("Kept"));
    inspector.update();
    EXPECT_TRUE(inspector.customNotificationText()->isEnabled());
    // No update() follows, so the click itself has to disable the field.
    inspector.sendNotifications()->click();
    EXPECT_FALSE(sending->sendNotification());
    EXPECT_FALSE(inspector.customNotificationText()->isEnabled());
    EXPECT_EQ(sending->notificationCustomText(), QStringLiteral("Kept"));
}

} // namespace
