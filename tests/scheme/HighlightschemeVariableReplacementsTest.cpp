/*
 * Checks how a scheme gathers the bracketed names in its button captions, gives them replacements
 * and counts timeline rows for calculation variables. The fixture ties one scheme to one project
 * document, and its helpers add buttons, write the remembered replacements and run the edit flow
 * without a window. A test adds captions first, then calls rebuildVariables(), and only then looks
 * variables up or sets their replacements. The remembered lists live in Preferences, outside the
 * fixture, so they are emptied before and after each test.
 */
#include "scheme/HighlightschemeVariableReplacements.h"

#include "platform/KeyedCoding.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableCalculation.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineSubscription.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

struct VariableReplacements : ::testing::Test {
    // Declared before the scheme, so it is destroyed after the fixture lets go of the scheme that
    // was given its address.
    ProjectDocument project;
    std::shared_ptr<Highlightscheme> scheme = Highlightscheme::create();

    void SetUp() override
    {
        scheme->setDocument(&project);
        remember({}, {});
    }
    void TearDown() override { remember({}, {}); }

    std::shared_ptr<HighlightButton> add(const QString& name)
    {
        auto button = std::make_shared<HighlightButton>();
        scheme->appendButton(button);
        button->setName(name);
        return button;
    }
    // Both lists are written on each call, so an empty argument overwrites what an earlier call
    // stored; remember({}, {}) therefore clears both.
    static void remember(
        const std::vector<std::pair<QString, QString>>& names, const std::vector<std::pair<QString, QColor>>& colors)
    {
        QVariantList nameList;
        for (const auto& [name, replacement] : names)
            nameList << KeyedCoding::toVariant(std::make_shared<HighlightVariable>(name, replacement));
        QVariantList colorList;
        for (const auto& [name, color] : colors)
            colorList << KeyedCoding::toVariant(std::make_shared<HighlightVariableColor>(name, color));
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::Highlight::HighlightVariables), nameList);
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::Highlight::HighlightVariablesColor), colorList);
    }
    // Runs the flow without a window; the completion runs before it returns.
    std::optional<bool> run(bool usePreferences)
    {
        // Stays empty if the completion is not called, which keeps "no answer" apart from the
        // answer false. The lambda writes to this local by reference, so the completion must not
        // run later than this function.
        std::optional<bool> result;
        scheme->editVariableReplacements(nullptr, usePreferences, [&result](bool confirmed) { result = confirmed; });
        return result;
    }
    // Gives null for a name the scheme does not hold. Most callers dereference the result at once,
    // so rebuildVariables() must already have found that name.
    std::shared_ptr<HighlightVariable> variable(const QString& name) const
    {
        for (const auto& variable : scheme->variables()) {
            if (variable->name() == name)
                return variable;
        }
        return nullptr;
    }
};

TEST_F(VariableReplacements, rebuildingKeepsTheReplacementsOfNamesStillUsed)
{
    auto home = add(QStringLiteral("Goal [Home]"));
    // The two captions hold four bracketed names. CURRENT_BUTTON_NAME is reserved and Goals
    // belongs to a calculation variable, which leaves Home and Away.
    add(QStringLiteral("[Away] [CURRENT_BUTTON_NAME] [Goals]"));
    scheme->variablesCalculation().push_back(
        std::make_shared<HighlightVariableCalculation>(QStringLiteral("Goals"), QStringLiteral("Goal")));
    scheme->rebuildVariables();
    ASSERT_EQ(scheme->variables().size(), 2u) << "no reserved name, no calculation variable";
    // Away comes first although Home stands in the earlier caption, so the list does not follow
    // the order of the buttons.
    EXPECT_EQ(scheme->variables()[0]->name(), QStringLiteral("Away"));
    EXPECT_EQ(scheme->variables()[1]->name(), QStringLiteral("Home"));

    variable(QStringLiteral("Home"))->setReplacementName(QStringLiteral("Ajax"));
    variable(QStringLiteral("Away"))->setReplacementName(QStringLiteral("PSV"));
    home->setName(QStringLiteral("Goal [Home] [Player]"));
    // Index 1 is the second button, the one caption that used Away. The list drops Away and gains
    // Player, so its size is 2 before and after; the checks by name show the exchange.
    scheme->storedHighlightButtons()[1]->setName(QStringLiteral("Kick-off"));
    scheme->rebuildVariables();
    ASSERT_EQ(scheme->variables().size(), 2u);
    EXPECT_EQ(variable(QStringLiteral("Home"))->replacementName(), QStringLiteral("Ajax"));
    EXPECT_EQ(variable(QStringLiteral("Player"))->replacementName(), std::nullopt);
    EXPECT_EQ(variable(QStringLiteral("Away")), nullptr) << "no name uses it any more";
}

TEST_F(VariableReplacements, theRememberedReplacementsApplyQuietly)
{
    auto button = add(QStringLiteral("[Home] - [Away]"));
    // Team starts with a red replacement and Kit with none, so the run below can show one colour
    // being set and the other being cleared.
    auto team = std::make_shared<HighlightVariableColor>(QStringLiteral("Team"), QColor(Qt::red), QColor(Qt::blue));
    auto kit = std::make_shared<HighlightVariableColor>(QStringLiteral("Kit"), std::nullopt, QColor(Qt::blue));
    scheme->variablesColor() = { kit, team };
    scheme->rebuildVariables();
    variable(QStringLiteral("Away"))->setReplacementName(QStringLiteral("PSV"));
    // A name without a replacement keeps its brackets in the caption.
    EXPECT_EQ(button->name(), QStringLiteral("[Home] - PSV"));
    // Away is remembered as Feyenoord but already has PSV. Names keep what they have, while
    // colours take what the settings hold.
    remember({ { "Away", "Feyenoord" }, { "Home", "Ajax" } }, { { "Kit", QColor(Qt::green) } });

    EXPECT_EQ(run(true), true);
    EXPECT_EQ(variable(QStringLiteral("Home"))->replacementName(), QStringLiteral("Ajax"));
    EXPECT_EQ(variable(QStringLiteral("Away"))->replacementName(), QStringLiteral("PSV")) << "a replacement stays";
    EXPECT_EQ(kit->replacementColor(), QColor(Qt::green));
    EXPECT_EQ(team->replacementColor(), std::nullopt) << "a colour the settings do not hold is dropped";
    EXPECT_EQ(button->name(), QStringLiteral("Ajax - PSV")) << "captions are evaluated again";
}

TEST_F(VariableReplacements, theFlowAnswersWithoutASheetWhereNoneCanBeShown)
{
    struct Case {
        const char* name;
        bool usePreferences;
        bool withDocument;
        bool remembered;
        bool expected;
    };
    const Case cases[] = {
        { "missing name, quiet, no window", true, true, false, false },
        { "missing name, asking, no window", false, true, false, false },
        { "missing name, no document", false, false, false, true },
        { "remembered name, asking, no window", false, true, true, true },
    };
    add(QStringLiteral("Shot [Home]"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scheme->setDocument(c.withDocument ? &project : nullptr);
        // Both branches spell out the vector type, because a braced list cannot be an operand of
        // the conditional operator.
        remember(c.remembered ? std::vector<std::pair<QString, QString>> { { "Home", "Ajax" } }
                              : std::vector<std::pair<QString, QString>> {},
            {});
        scheme->rebuildVariables();
        // Rebuilding keeps the replacements of names still in use, so they are reset by hand;
        // otherwise Ajax could carry over into a later case.
        for (const auto& variable : scheme->variables())
            variable->setReplacementName(std::nullopt);
        // A missing name gives false with a document and true without one. In the last case Ajax
        // is filled in from the settings even though usePreferences is false, so nothing is left
        // to ask.
        EXPECT_EQ(run(c.usePreferences), c.expected);
    }

    // Nothing to ask: true at once.
    auto plain = Highlightscheme::create(&project);
    std::optional<bool> result;
    plain->editVariableReplacements(nullptr, false, [&result](bool confirmed) { result = confirmed; });
    EXPECT_EQ(result, true);
}

TEST_F(VariableReplacements, calculationVariablesCountTheRowOfTheirEvaluatedName)
{
    auto shots = project.timeline()->addRow(QStringLiteral("Ajax shots"), Qt::red, false);
    // Three highlights, at 1 to 3, 5 to 7 and 9 to 11, give the count of 3 expected below.
    for (double start : { 1.0, 5.0, 9.0 })
        shots->addHighlight(std::make_shared<Highlight>(shots, start, start + 2), { .quiet = true, .plain = true });
    auto counted
        = std::make_shared<HighlightVariableCalculation>(QStringLiteral("Shots"), QStringLiteral("[Team] shots"));
    auto unused = std::make_shared<HighlightVariableCalculation>(QStringLiteral("Fouls"), QStringLiteral("Fouls"));
    scheme->variablesCalculation() = { counted, unused };
    auto button = add(QStringLiteral("[Team]: [Shots]"));
    scheme->rebuildVariables();
    // Must come before the update: "[Team] shots" names the row "Ajax shots" only once Team has
    // its replacement.
    variable(QStringLiteral("Team"))->setReplacementName(QStringLiteral("Ajax"));

    scheme->updateCalculationVariables();
    EXPECT_EQ(counted->currentCount(), 3);
    // Captions are cached, so the cache is cleared before the new count is read through name().
    button->clearCaptionCaches();
    EXPECT_EQ(button->name(), QStringLiteral("Ajax: 3"));
    ASSERT_EQ(project.timeline()->subscriptions().size(), 1u) << "a variable no button shows is not subscribed";
    EXPECT_EQ(project.timeline()->subscriptions().front()->observeRow(), QStringLiteral("Ajax shots"));

    // Without calculation variables the subscriptions stay.
    auto other = Highlightscheme::create(&project);
    // This scheme shares the project, so its update could reach the subscription made for the
    // first scheme; the size of 1 shows that it does not.
    other->updateCalculationVariables();
    EXPECT_EQ(project.timeline()->subscriptions().size(), 1u);
}

} // namespace
