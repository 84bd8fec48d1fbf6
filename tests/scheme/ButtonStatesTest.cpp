// Alternate and push states as the analyst meets them: presses in the project window and in a sub-video panel
// change the names and colours of other buttons, and the editor's removal of a button cleans the states up.

#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPress.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightButtonSubVideoPress.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/SubVideoPanel.h"
#include "subvideo/SubVideoHighlight.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>

// Named: the test programs are built as one unit, where unnamed namespaces of files meet.
namespace buttonstates {
namespace {

using Allow = HighlightButtonAllowChangeStateType;
using Push = HighlightButtonPushActionType;

class CountingPanel : public SubVideoPanel {
public:
    std::map<const HighlightButton*, int> redraws;
    int ended = 0;
    void redraw(HighlightButton& button) override { ++redraws[&button]; }
    void pressEnded() override { ++ended; }
};

const QColor white(Qt::white);
const QColor red(Qt::red);
const QColor blue(Qt::blue);
const QColor yellow(Qt::yellow);
const QColor grey(Qt::gray);

// One board for every sequence, all Toggle buttons so that a press opens and the next one closes, in the project
// window (paused) and in a sub-video panel alike:
// - "Possession" (O, `always`): "Both" in red while A and B are open, else "Home attack" in the colour of the
//   variable Home while A is open;
// - "Inactive" (I, `ifInactive`): "I with A" while A is open;
// - "Neutral" (N, `ifInactive`): a state without conditions, "Unconditional";
// - "Shooter" (P): activating it pushes "[CURRENT_BUTTON_NAME] shot" in blue onto T and "Ignored" onto W (an
//   `ifActive` button without a press); deactivating it pushes "After" onto U;
// - "" (Q, no name): pushes "[CURRENT_BUTTON_NAME] x" in yellow onto V.
struct Board {
    ProjectDocument document;
    std::shared_ptr<Highlightscheme> scheme = Highlightscheme::create(&document);
    std::shared_ptr<HighlightVariableColor> home
        = std::make_shared<HighlightVariableColor>(QStringLiteral("Home"), std::nullopt, QColor(Qt::darkGreen));
    std::map<QString, std::shared_ptr<HighlightButton>> buttons;

    Board()
    {
        document.undoManager()->setGroupsByEvent(false);
        for (const char* key : { "A", "B", "O", "I", "N", "P", "Q", "T", "U", "V", "W" })
            add(QString::fromLatin1(key));
        at("O")->setAllowChangeState(Allow::always);
        at("W")->setAllowChangeState(Allow::ifActive);
        for (const char* named : { "O:Possession", "I:Inactive", "N:Neutral", "P:Shooter", "Q:" }) {
            const QStringList parts = QString::fromLatin1(named).split(u':');
            at(parts[0])->setName(parts[1]);
            at(parts[0])->setOriginalStateName(parts[1]);
        }
        alternate("O", QStringLiteral("Both"), red, nullptr, { "A", "B" });
        alternate("O", QStringLiteral("Home attack"), std::nullopt, home, { "A" });
        alternate("I", QStringLiteral("I with A"), std::nullopt, nullptr, { "A" });
        alternate("N", QStringLiteral("Unconditional"), std::nullopt, nullptr, {});
        push("P", QStringLiteral("[CURRENT_BUTTON_NAME] shot"), blue, "T", Push::activate);
        push("P", QStringLiteral("Ignored"), red, "W", Push::activate);
        push("P", QStringLiteral("After"), std::nullopt, "U", Push::deactivate);
        push("Q", QStringLiteral("[CURRENT_BUTTON_NAME] x"), yellow, "V", Push::activate);
    }

    std::shared_ptr<HighlightButton> at(const QString& key) const { return buttons.at(key); }
    // T, which P pushes, shows "T with A" in grey while A is open, at any time.
    void giveTAState()
    {
        alternate("T", QStringLiteral("T with A"), grey, nullptr, { "A" });
        at("T")->setAllowChangeState(Allow::always);
    }

    void add(const QString& key)
    {
        auto button = addButton(*scheme, key);
        button->setType(HighlightButtonType::Toggle);
        button->setBackgroundColor(white);
        button->setOriginalStateName(key);
        button->setOriginalStateColor(white);
        buttons[key] = button;
    }
    void alternate(const char* owner, const QString& name, std::optional<QColor> color,
        std::shared_ptr<HighlightVariableColor> variable, std::initializer_list<const char*> conditions)
    {
        auto button = at(QString::fromLatin1(owner));
        if (!button->alternateStates())
            button->setAlternateStates(std::make_shared<HighlightButtonAlternateStates>(button));
        std::vector<std::shared_ptr<HighlightButton>> list;
        for (const char* condition : conditions)
            list.push_back(at(QString::fromLatin1(condition)));
        button->alternateStates()->elements().push_back(HighlightButtonAlternateState::create(
            name, color, std::move(variable), std::move(list), button->alternateStates()));
    }
    void push(const char* owner, const QString& name, std::optional<QColor> color, const char* pushed, Push action)
    {
        auto button = at(QString::fromLatin1(owner));
        if (!button->pushStates())
            button->setPushStates(std::make_shared<HighlightButtonPushStates>(button));
        button->pushStates()->elements().push_back(std::make_shared<HighlightButtonPushState>(
            name, color, nullptr, at(QString::fromLatin1(pushed)), action, button->pushStates()));
    }
};

// How a press reaches the buttons: the project window's press, paused, or the sub-video panel's.
enum class Road { projectWindow, subVideoPanel };

struct Look {
    const char* button;
    const char* name;
    QColor color;
};

struct Sequence {
    const char* what;
    std::vector<const char*> presses;
    std::vector<Look> looks;
};

const std::vector<Sequence>& sequences()
{
    static const std::vector<Sequence> table {
        { "the only state whose conditions hold: its variable's colour", { "A" },
            { { "O", "Home attack", QColor(Qt::darkGreen) }, { "I", "I with A", white } } },
        { "the first state that holds wins", { "A", "B" }, { { "O", "Both", red } } },
        { "the first state is left again", { "A", "B", "B" }, { { "O", "Home attack", QColor(Qt::darkGreen) } } },
        { "the only condition closes: the base at once", { "A", "A" }, { { "O", "Possession", white } } },
        { "an owner open while it may change only when closed", { "I", "A" }, { { "I", "Inactive", white } } },
        { "the closed owner takes the state that holds", { "I", "A", "I" }, { { "I", "I with A", white } } },
        { "a state without conditions applies at its evaluation", { "N", "N" }, { { "N", "Unconditional", white } } },
        { "activation pushes, with the owner's name for the placeholder", { "P" },
            { { "T", "Shooter shot", blue }, { "U", "U", white }, { "W", "W", white } } },
        { "a deactivation push waits for the close", { "P", "P" },
            { { "T", "Shooter shot", blue }, { "U", "After", white } } },
        { "an owner without a name pushes only the colour", { "Q" }, { { "V", "V", yellow } } },
    };
    return table;
}

class ButtonStatesTest : public ::testing::TestWithParam<Road> {
protected:
    void pressAll(Board& board, const std::vector<const char*>& presses, double& time)
    {
        for (const char* key : presses) {
            HighlightButton& button = *board.at(QString::fromLatin1(key));
            time += 1;
            if (GetParam() == Road::projectWindow)
                HighlightButtonPress::press(button, board.document.timeline(), &board.document, std::nullopt, time);
            else
                HighlightButtonSubVideoPress::press(button, entry(board), panel, time);
        }
    }
    std::shared_ptr<SubVideoHighlight> entry(Board& board)
    {
        if (!m_entry) {
            auto row = board.document.timeline()->addRow(QStringLiteral("Played"), Qt::red, false);
            m_entry
                = std::make_shared<SubVideoHighlight>(row->addHighlight(std::make_shared<Highlight>(row, 0, 60)), 0);
        }
        return m_entry;
    }

    std::shared_ptr<CountingPanel> panel = std::make_shared<CountingPanel>();
    std::shared_ptr<SubVideoHighlight> m_entry;
};

TEST_P(ButtonStatesTest, PressSequencesGiveTheButtonsTheirNamesAndColours)
{
    for (const Sequence& sequence : sequences()) {
        SCOPED_TRACE(sequence.what);
        Board board;
        m_entry.reset();
        double time = 0;
        pressAll(board, sequence.presses, time);
        for (const Look& look : sequence.looks) {
            const auto button = board.at(QString::fromLatin1(look.button));
            EXPECT_EQ(button->name().toStdString(), look.name) << look.button;
            EXPECT_EQ(button->effectiveColor(), look.color) << look.button;
        }
    }
}

TEST_P(ButtonStatesTest, APushIsTheNewBaseAndAStateShowsItsVariablesColourOfTheMomentOfItsEvaluation)
{
    Board board;
    double time = 0;
    // The pushed button's own state comes and goes back to the pushed look, not to the one before the push.
    board.giveTAState();
    pressAll(board, { "P", "A" }, time);
    EXPECT_EQ(board.at("T")->name(), QStringLiteral("T with A"));
    EXPECT_EQ(board.at("T")->originalStateName(), QStringLiteral("Shooter shot"));
    pressAll(board, { "A" }, time);
    EXPECT_EQ(board.at("T")->name(), QStringLiteral("Shooter shot"));
    EXPECT_EQ(board.at("T")->effectiveColor(), blue);

    // The variable changes later: the owner keeps the colour it was given until the next evaluation.
    pressAll(board, { "A" }, time);
    board.home->setReplacementColor(QColor(Qt::magenta));
    EXPECT_EQ(board.at("O")->effectiveColor(), QColor(Qt::darkGreen));
    pressAll(board, { "B", "B" }, time);
    EXPECT_EQ(board.at("O")->effectiveColor(), QColor(Qt::magenta));
}

TEST_P(ButtonStatesTest, EachChangedButtonIsRedrawnOnceAfterThePress)
{
    Board board;
    std::map<const HighlightButton*, int> redraws;
    const int token = board.scheme->addButtonStateObserver([&](HighlightButton& button) { ++redraws[&button]; });
    double time = 0;
    pressAll(board, { "A" }, time);
    // Queued: nothing is drawn while the press runs.
    EXPECT_EQ(redraws[board.at("O").get()], 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(redraws[board.at("O").get()], 1);
    EXPECT_EQ(redraws[board.at("I").get()], 1);
    if (GetParam() == Road::subVideoPanel) {
        EXPECT_EQ(panel->redraws[board.at("O").get()], 1) << "the panel redraws the dependent button too";
    }
    board.scheme->removeButtonStateObserver(token);
}

// A press only counts the change for the dependent buttons; nothing runs the event loop in between here, so
// each evaluation is left to the next read unless something it reads or decides on changes first.
TEST_P(ButtonStatesTest, AnEvaluationLeftForLaterGivesWhatThePressesGaveInTheirOrder)
{
    Board board;
    double time = 0;
    // A push after the condition's press is the pushed button's look, not overwritten by its pending state.
    board.giveTAState();
    pressAll(board, { "A", "P" }, time);
    EXPECT_EQ(board.at("T")->name(), QStringLiteral("Shooter shot"));
    EXPECT_EQ(board.at("T")->effectiveColor(), blue);

    // An `ifActive` owner that B's press found open keeps the state after its own close.
    board.alternate("W", QStringLiteral("W with B"), grey, nullptr, { "B" });
    pressAll(board, { "W", "B", "W" }, time);
    EXPECT_EQ(board.at("W")->name(), QStringLiteral("W with B"));
    // And B's close, with the owner closed, changes nothing.
    pressAll(board, { "B" }, time);
    EXPECT_EQ(board.at("W")->name(), QStringLiteral("W with B"));
    EXPECT_EQ(board.at("W")->effectiveColor(), grey);
}

INSTANTIATE_TEST_SUITE_P(BothRoads, ButtonStatesTest, ::testing::Values(Road::projectWindow, Road::subVideoPanel),
    [](const auto& info) { return info.param == Road::projectWindow ? "ProjectWindow" : "SubVideoPanel"; });

// A stand-alone playlist's view shows what the panel's presses put on its entry: the panel hears of each press and
// of each close.
TEST(ButtonStatesPanel, EachPressAndCloseInThePanelIsTold)
{
    Board board;
    auto panel = std::make_shared<CountingPanel>();
    auto row = board.document.timeline()->addRow(QStringLiteral("Played"), Qt::red, false);
    auto entry = std::make_shared<SubVideoHighlight>(row->addHighlight(std::make_shared<Highlight>(row, 0, 60)), 0);
    HighlightButton& toggle = *board.at("I");
    HighlightButtonSubVideoPress::press(toggle, entry, panel, 1);
    EXPECT_EQ(panel->ended, 1);
    // The second press closes it: the close and the press each tell.
    HighlightButtonSubVideoPress::press(toggle, entry, panel, 2);
    EXPECT_EQ(panel->ended, 3);
}

TEST(ButtonStatesClose, TakingBackAPressReturnsItsDependentButtonsToTheirBase)
{
    Board board;
    const auto goal = board.at("A");
    goal->setType(HighlightButtonType::Highlight);
    HighlightButtonPress::press(*goal, board.document.timeline(), &board.document, std::nullopt, 3);
    EXPECT_EQ(board.at("O")->name(), QStringLiteral("Home attack"));
    HighlightButtonPress::removeLastPress(*board.scheme);
    EXPECT_FALSE(goal->active());
    EXPECT_EQ(board.at("O")->name(), QStringLiteral("Possession"));
}

TEST(ButtonStatesClose, AStateWhoseOwnerOrListIsGoneIsSkipped)
{
    Board board;
    // The owner's list goes with its states; A still holds their registrations, which have expired.
    board.at("O")->setAlternateStates(nullptr);
    HighlightButtonPress::press(*board.at("A"), board.document.timeline(), &board.document, std::nullopt, 1);
    EXPECT_EQ(board.at("O")->name(), QStringLiteral("Possession"));
    EXPECT_EQ(board.at("I")->name(), QStringLiteral("I with A"));
}

TEST(ButtonStatesBoard, PushStatesInvolvingAButtonListASelfPushTwice)
{
    Board board;
    board.push("T", QStringLiteral("Again"), std::nullopt, "T", Push::activate);
    const auto own = board.at("T")->pushStates()->elements().front();
    const auto fromP = board.at("P")->pushStates()->elements().front();
    // Board order: P's push of T comes first, then T's own list, then T's own state again as one pushing T.
    EXPECT_EQ(board.scheme->pushStatesInvolving(*board.at("T")),
        (std::vector<std::shared_ptr<HighlightButtonPushState>> { fromP, own, own }));
}

} // namespace
} // namespace buttonstates
