// The scheme editor's search-and-replace panel: its check boxes reach the board's search and the settings and come
// back in a new panel, find dims what does not match, and replace asks with the counts and is one undo step.

#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeSearchReplace.h"
#include "scheme/ui/HighlightschemeSearchReplaceController.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Operates the search-and-replace panel on a scheme document and checks three places its input
// ends up: the scheme's search object, the stored preferences and the buttons. The search object
// belongs to the scheme and not to a panel, which is why a second panel on the same document can
// pick up the first one's query and options. SetUp puts the options into a known state and
// TearDown removes the stored keys, so the order in which tests run does not matter here. Tests
// fill the fields and then call find(), reset() or replace() directly.
struct SchemeSearchPanel : ::testing::Test {
    void SetUp() override
    {
        document.undoManager()->setGroupsByEvent(false);
        // The board read the options other tests stored; these start from the registered defaults.
        auto& options = search();
        options.setIgnoreCase(true);
        options.setFullWordMatch(false);
        options.setOnlyInSelection(false);
        options.searchHighlight = options.searchTimedEvent = options.searchToggle = options.searchVisual = true;
        options.searchEvent = options.searchAutomation = options.searchVariables = false;
    }
    // The panel stores what it applies; later boards of this process read the registered defaults again.
    void TearDown() override
    {
        // These are the same ten keys as in the table of check boxes below. An option added to the
        // panel needs its key here too, or its stored value reaches later tests in the process.
        for (const char* key : { "SearchReplaceOptionsIgnoreCase", "SearchReplaceOptionsFullWordMatch",
                 "SearchReplaceOptionsOnlyInSelection", "HighlightschemeSearchReplaceSearchHighlight",
                 "HighlightschemeSearchReplaceSearchEvent", "HighlightschemeSearchReplaceSearchTimedEvent",
                 "HighlightschemeSearchReplaceSearchToggle", "HighlightschemeSearchReplaceSearchVisual",
                 "HighlightschemeSearchReplaceSearchAutomation", "HighlightschemeSearchReplaceSearchVariables" })
            Preferences::remove(QString::fromLatin1(key));
    }
    Highlightscheme& scheme() { return *document.highlightscheme(); }
    HighlightschemeSearchReplace& search() { return *scheme().searchReplace(); }
    std::shared_ptr<HighlightButton> add(const char* name, HighlightButtonType type = HighlightButtonType::Highlight)
    {
        auto button = addButton(scheme(), QString::fromLatin1(name));
        button->setType(type);
        return button;
    }
    // Collects the names in the scheme's own button order, so expected lists have to follow the
    // order in which a test added the buttons.
    QStringList visible()
    {
        QStringList names;
        for (const auto& button : scheme().highlightButtons()) {
            if (button->isVisible())
                names << button->rawName();
        }
        return names;
    }

    HighlightschemeDocument document;
};

TEST_F(SchemeSearchPanel, EachCheckBoxFillsItsFlagAndSettingAndComesBackInANewPanel)
{
    // Ties one option's three sides together. The check box is kept as a pointer to its getter
    // because each pass creates new panels, so the widget has to be looked up on the panel at
    // hand.
    struct Box {
        QCheckBox* (HighlightschemeSearchReplaceController::*control)() const;
        // A function, not a member pointer, because some flags are read through a getter and
        // others are plain fields.
        std::function<bool(HighlightschemeSearchReplace&)> flag;
        const char* key;
    };
    const Box boxes[] = {
        { &HighlightschemeSearchReplaceController::ignoreCase, [](auto& s) { return s.ignoreCase(); },
            "SearchReplaceOptionsIgnoreCase" },
        { &HighlightschemeSearchReplaceController::fullWordMatch, [](auto& s) { return s.fullWordMatch(); },
            "SearchReplaceOptionsFullWordMatch" },
        { &HighlightschemeSearchReplaceController::onlyInSelection, [](auto& s) { return s.onlyInSelection(); },
            "SearchReplaceOptionsOnlyInSelection" },
        { &HighlightschemeSearchReplaceController::searchHighlight, [](auto& s) { return s.searchHighlight; },
            "HighlightschemeSearchReplaceSearchHighlight" },
        { &HighlightschemeSearchReplaceController::searchEvent, [](auto& s) { return s.searchEvent; },
            "HighlightschemeSearchReplaceSearchEvent" },
        { &HighlightschemeSearchReplaceController::searchTimedEvent, [](auto& s) { return s.searchTimedEvent; },
            "HighlightschemeSearchReplaceSearchTimedEvent" },
        { &HighlightschemeSearchReplaceController::searchToggle, [](auto& s) { return s.searchToggle; },
            "HighlightschemeSearchReplaceSearchToggle" },
        { &HighlightschemeSearchReplaceController::searchVisual, [](auto& s) { return s.searchVisual; },
            "HighlightschemeSearchReplaceSearchVisual" },
        { &HighlightschemeSearchReplaceController::searchAutomation, [](auto& s) { return s.searchAutomation; },
            "HighlightschemeSearchReplaceSearchAutomation" },
        { &HighlightschemeSearchReplaceController::searchVariables, [](auto& s) { return s.searchVariables; },
            "HighlightschemeSearchReplaceSearchVariables" },
    };
    add("Goal");
    // A click keeps the option at once, before any find.
    {
        HighlightschemeSearchReplaceController panel(&document);
        // SetUp left this option off, so one click turns it on. The panel lives in its own block
        // and is gone before the passes below create theirs.
        panel.searchEvent()->click();
        EXPECT_TRUE(search().searchEvent);
        // The fallback is false, so true can only come from a stored value.
        EXPECT_TRUE(Preferences::getBool("HighlightschemeSearchReplaceSearchEvent", false));
        EXPECT_FALSE(search().searching());
    }
    // Both values are needed because the options start out differently: ignoring case begins on,
    // so only the second pass changes it, while searching events is changed back and forth.
    for (const bool on : { true, false }) {
        HighlightschemeSearchReplaceController panel(&document);
        // setChecked() does not emit clicked() as a real click does, so the results are read only
        // after find(). The parentheses around the member access are required, since a call binds
        // tighter than .* does.
        for (const Box& box : boxes)
            (panel.*box.control)()->setChecked(on);
        panel.searchField()->setText(QStringLiteral("Go"));
        panel.find();
        // Created after find() on the same document, so whatever it shows was taken from the kept
        // state and not typed into it.
        HighlightschemeSearchReplaceController reopened(&document);
        for (const Box& box : boxes) {
            // Adds the key and the pass to a failure message, for example
            // "SearchReplaceOptionsIgnoreCase off", as the same checks run for each row.
            SCOPED_TRACE(std::string(box.key) + (on ? " on" : " off"));
            EXPECT_EQ(box.flag(search()), on);
            // The fallback is the opposite of the expected value, so a key that was never stored
            // fails in both passes.
            EXPECT_EQ(Preferences::getBool(box.key, !on), on);
            EXPECT_EQ((reopened.*box.control)()->isChecked(), on);
        }
        EXPECT_EQ(reopened.searchField()->text(), QStringLiteral("Go"));
        EXPECT_EQ(reopened.resultLabel()->text(), QStringLiteral("Searching for Go"));
    }
}

TEST_F(SchemeSearchPanel, FindShowsTheMatchingButtonsAndResetOrAnEmptyQueryEndsIt)
{
    add("Goal home");
    add("Goal away");
    add("Corner");
    add("Goal kick", HighlightButtonType::Event);
    HighlightschemeSearchReplaceController panel(&document);
    // Keeps "Goal kick" out of the result although its name matches. The lower-case query still
    // finds the two other Goal buttons because SetUp turned ignoring case on.
    panel.searchEvent()->setChecked(false);
    panel.searchField()->setText(QStringLiteral("goal"));
    panel.find();
    EXPECT_EQ(visible(), (QStringList { QStringLiteral("Goal home"), QStringLiteral("Goal away") }));

    panel.searchField()->clear();
    // Searching with an empty field ends the running search, and all four buttons are visible
    // again, the Event one included.
    panel.find();
    EXPECT_FALSE(search().searching());
    EXPECT_EQ(panel.resultLabel()->text(), QStringLiteral("Not searching"));
    EXPECT_EQ(visible().size(), 4);

    panel.searchField()->setText(QStringLiteral("Corner"));
    // This text is never applied; it is there so that reset() has something to clear in this field
    // too.
    panel.replaceField()->setText(QStringLiteral("Free kick"));
    panel.find();
    EXPECT_EQ(visible(), QStringList { QStringLiteral("Corner") });
    panel.reset();
    EXPECT_TRUE(panel.searchField()->text().isEmpty());
    EXPECT_TRUE(panel.replaceField()->text().isEmpty());
    EXPECT_EQ(visible().size(), 4);
}

TEST_F(SchemeSearchPanel, ReplaceAsksWithTheCountsAndIsOneUndoStep)
{
    auto home = add("Goal home");
    auto away = add("Goal away");
    add("Corner");
    // Answers each question with the first choice, index 0, which lets the replacement go ahead,
    // and records the texts and how many alerts were shown.
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    HighlightschemeSearchReplaceController panel(&document);
    panel.searchField()->setText(QStringLiteral("Goal"));
    panel.replaceField()->setText(QStringLiteral("Shot"));
    // Called without find() before it, so replace() has to take the query from the field. Two of
    // the three names contain "Goal", hence the 2 in the question.
    panel.replace();
    ASSERT_EQ(alerts.shown, 1);
    EXPECT_TRUE(alerts.texts.front().contains(QStringLiteral("2 button names")));
    EXPECT_EQ(home->rawName(), QStringLiteral("Shot home"));
    EXPECT_EQ(away->rawName(), QStringLiteral("Shot away"));
    UndoManager* undo = document.undoManager();
    ASSERT_TRUE(undo->undo());
    // The single undo above has to restore both names, and nothing may remain after it.
    EXPECT_FALSE(undo->canUndo());
    EXPECT_EQ(home->rawName(), QStringLiteral("Goal home"));
    EXPECT_EQ(away->rawName(), QStringLiteral("Goal away"));

    // An empty query is refused.
    panel.searchField()->clear();
    panel.replace();
    // The count runs on through the test: one question for the replacement and one refusal make 2.
    ASSERT_EQ(alerts.shown, 2);
    EXPECT_EQ(alerts.texts.back(), QStringLiteral("Please fill in the query to find."));
}

} // namespace
