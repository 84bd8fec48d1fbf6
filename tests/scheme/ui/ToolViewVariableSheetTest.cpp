#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeVariableReplacements.h"
#include "scheme/ui/VariableReplacementDialog.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "widgets/ColorWell.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The sheet on a window of its own, for a scheme with a name variable and a colour variable.
struct VariableSheet : ::testing::Test {
    ProjectDocument project;
    std::shared_ptr<Highlightscheme> scheme = Highlightscheme::create(&project);
    std::shared_ptr<HighlightVariableColor> kit
        = std::make_shared<HighlightVariableColor>(QStringLiteral("Kit"), std::nullopt, QColor(Qt::blue));
    QWidget host;

    void SetUp() override
    {
        clearSettings();
        VariableReplacementDialog::install();
        auto button = std::make_shared<HighlightButton>();
        scheme->appendButton(button);
        button->setName(QStringLiteral("Shot [Home]"));
        button->setBackgroundColorVariable(kit);
        scheme->variablesColor().push_back(kit);
        host.resize(300, 200);
        host.show();
    }
    void TearDown() override
    {
        VariableReplacementDialog::setTestResponder({});
        clearSettings();
    }
    static void clearSettings()
    {
        Preferences::remove(QString::fromLatin1(PreferenceIdentifier::Highlight::HighlightVariables));
        Preferences::remove(QString::fromLatin1(PreferenceIdentifier::Highlight::HighlightVariablesColor));
    }
    std::optional<bool> run()
    {
        std::optional<bool> result;
        scheme->editVariableReplacements(&host, false, [&result](bool confirmed) { result = confirmed; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result;
    }
};

TEST_F(VariableSheet, okGivesTheReplacementsAndRemembersThemForLaterSchemes)
{
    VariableReplacementDialog::setTestResponder([](VariableReplacementDialog& dialog) {
        ASSERT_EQ(dialog.colorWells().size(), 1u);
        EXPECT_EQ(dialog.colorWells().front()->color(), QColor(Qt::blue)) << "the build colour to start from";
        dialog.nameFields().front()->setText(QStringLiteral("Ajax"));
        dialog.colorWells().front()->setColor(Qt::green);
        dialog.accept();
    });
    EXPECT_EQ(run(), true);
    EXPECT_EQ(scheme->variables().front()->replacementName(), QStringLiteral("Ajax"));
    EXPECT_EQ(kit->replacementColor(), QColor(Qt::green));
    EXPECT_EQ(scheme->highlightButtons().front()->name(), QStringLiteral("Shot Ajax"));
    EXPECT_EQ(scheme->variableSheet(), nullptr);

    const auto colors = HighlightschemeVariableReplacements::storedColorReplacements();
    ASSERT_EQ(colors.size(), 1u);
    EXPECT_EQ(colors.front()->name(), QStringLiteral("Kit"));
    EXPECT_EQ(colors.front()->replacementColor(), QColor(Qt::green));
    // Another scheme with the same colour variable takes the remembered colour quietly.
    auto later = std::make_shared<HighlightVariableColor>(QStringLiteral("Kit"));
    auto other = Highlightscheme::create(&project);
    other->variablesColor().push_back(later);
    std::optional<bool> result;
    other->editVariableReplacements(nullptr, true, [&result](bool confirmed) { result = confirmed; });
    EXPECT_EQ(result, true);
    EXPECT_EQ(later->replacementColor(), QColor(Qt::green));
}

TEST_F(VariableSheet, anEmptyNameKeepsTheSheetOpenWithItsMessageInFullView)
{
    int height = 0;
    int neededHeight = 0;
    bool messageShown = false;
    bool firstFieldFocused = false;
    VariableReplacementDialog::setTestResponder([&](VariableReplacementDialog& dialog) {
        firstFieldFocused = dialog.focusWidget() == dialog.nameFields().front();
        dialog.accept(); // the name is still empty
        auto* message = dialog.findChild<QLabel*>(QStringLiteral("message"));
        messageShown = message && message->isVisible();
        height = dialog.height();
        neededHeight = dialog.sizeHint().height();
        dialog.reject();
    });
    EXPECT_EQ(run(), false);
    EXPECT_TRUE(firstFieldFocused);
    EXPECT_TRUE(messageShown);
    EXPECT_GE(height, neededHeight) << "the sheet grew to show the message";
}

TEST_F(VariableSheet, cancelChangesNothingAndAHiddenHostShowsNoSheet)
{
    int shown = 0;
    VariableReplacementDialog::setTestResponder([&](VariableReplacementDialog& dialog) {
        ++shown;
        dialog.nameFields().front()->setText(QStringLiteral("Ajax"));
        dialog.reject();
    });
    EXPECT_EQ(run(), false);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(scheme->variables().front()->replacementName(), std::nullopt);
    EXPECT_TRUE(HighlightschemeVariableReplacements::storedNameReplacements().empty());

    host.hide();
    EXPECT_EQ(run(), false) << "no sheet, and the name stays without replacement";
    EXPECT_EQ(shown, 1);
}

} // namespace
