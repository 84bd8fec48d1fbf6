/*
 * Tests the sheet that asks for the replacements of a scheme's variables, from the question to
 * what the board and the preferences hold afterwards. Each test sets a responder that receives the
 * dialog and plays the user: it fills fields and then accepts or rejects. `run` asks the scheme to
 * open the sheet on the host window and waits for the yes or no that comes back through the
 * callback. Replacements that were confirmed are remembered in the preferences, which outlast a
 * test, so these are cleared before and after each one.
 */
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeVariableReplacements.h"
#include "scheme/ui/VariableReplacementDialog.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/TestSupport.h"
#include "widgets/ColorWell.h"

#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The sheet on a window of its own, for a scheme with a name variable and a colour variable.
struct VariableSheet : ::testing::Test {
    // Comes before the scheme, which is created with its address, and is therefore destroyed after
    // it.
    ProjectDocument project;
    std::shared_ptr<Highlightscheme> scheme = Highlightscheme::create(&project);
    // Has a build colour of blue and no replacement yet; the tests keep this pointer to see what
    // the sheet changes in it.
    std::shared_ptr<HighlightVariableColor> kit
        = std::make_shared<HighlightVariableColor>(QStringLiteral("Kit"), std::nullopt, QColor(Qt::blue));
    QWidget host;

    void SetUp() override
    {
        clearSettings();
        VariableReplacementDialog::install();
        auto button = std::make_shared<HighlightButton>();
        scheme->appendButton(button);
        // "Home" is named nowhere else, so the scheme's one name variable comes from the brackets
        // in this text.
        button->setName(QStringLiteral("Shot [Home]"));
        button->setBackgroundColorVariable(kit);
        scheme->variablesColor().push_back(kit);
        host.resize(300, 200);
        // The sheet needs a visible host; with a hidden one `run` gives false and no dialog
        // appears.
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
    // The responder has to end the dialog with `accept` or `reject`. If it does not, the callback
    // is never called, the wait fails and the result stays empty, which equals neither true nor
    // false.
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
        // A failed ASSERT leaves only this lambda, not the test, so the dialog stays open and the
        // wait in `run` fails as well.
        ASSERT_EQ(dialog.colorWells().size(), 1u);
        EXPECT_EQ(dialog.colorWells().front()->color(), QColor(Qt::blue)) << "the build colour to start from";
        dialog.nameFields().front()->setText(QStringLiteral("Ajax"));
        dialog.colorWells().front()->setColor(Qt::green);
        dialog.accept();
    });
    EXPECT_EQ(run(), true);
    EXPECT_EQ(scheme->variables().front()->replacementName(), QStringLiteral("Ajax"));
    EXPECT_EQ(kit->replacementColor(), QColor(Qt::green));
    // `name` gives the text with replacements filled in: "Shot [Home]" becomes "Shot Ajax".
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
    // With true as the second argument and no host, the answer comes from the remembered values.
    // It is checked without a wait, so the callback has to run before the call returns.
    other->editVariableReplacements(nullptr, true, [&result](bool confirmed) { result = confirmed; });
    EXPECT_EQ(result, true);
    EXPECT_EQ(later->replacementColor(), QColor(Qt::green));
}

TEST_F(VariableSheet, anEmptyNameKeepsTheSheetOpenWithItsMessageInFullView)
{
    // "Home" is remembered from an earlier sheet; "Away" is new: the focus goes to the first empty name.
    VariableReplacementDialog::setTestResponder([](VariableReplacementDialog& dialog) {
        // The first round only stores "Ajax" for "Home", so the second sheet opens with one filled
        // and one empty field.
        dialog.nameFields().front()->setText(QStringLiteral("Ajax"));
        dialog.accept();
    });
    ASSERT_EQ(run(), true);
    auto away = std::make_shared<HighlightButton>();
    scheme->appendButton(away);
    away->setName(QStringLiteral("Shot [Away]"));
    // Everything is measured inside the responder, while the dialog exists, and judged after `run`
    // has returned.
    int height = 0;
    int neededHeight = 0;
    int messageHeight = 0;
    int messageNeeds = 0;
    bool messageShown = false;
    bool shaken = false;
    QWidget* focused = nullptr;
    QLineEdit* firstEmpty = nullptr;
    QString texts;
    VariableReplacementDialog::setTestResponder([&](VariableReplacementDialog& dialog) {
        ASSERT_EQ(dialog.nameFields().size(), 2u);
        // Looks for the empty field instead of assuming a place, so the test does not depend on
        // the order of "Home" and "Away".
        for (QLineEdit* field : dialog.nameFields()) {
            if (field->text().isEmpty()) {
                firstEmpty = field;
                break;
            }
        }
        // Both texts are joined for the same reason: "Ajax" may stand in either field.
        texts = dialog.nameFields().front()->text() + QLatin1Char('|') + dialog.nameFields().back()->text();
        // Read before `accept`, so it shows where the focus was when the sheet opened and not
        // where a refusal put it.
        focused = dialog.focusWidget();
        dialog.accept(); // a name is still empty
        auto* message = dialog.findChild<QLabel*>(QStringLiteral("message"));
        messageShown = message && message->isVisible();
        // Looked up before events run again, as the animation may be gone once it has ended.
        shaken = dialog.findChild<QPropertyAnimation*>() != nullptr;
        // Lets the layout make room for the message before the heights are read.
        spinEventLoop(10);
        height = dialog.height();
        neededHeight = dialog.sizeHint().height();
        messageHeight = message ? message->height() : 0;
        // Without a message label the two values are 0 and 1, so the comparison at the end fails
        // instead of passing by chance.
        messageNeeds = message ? message->heightForWidth(message->width()) : 1;
        dialog.reject();
    });
    EXPECT_EQ(run(), false);
    EXPECT_TRUE(texts.contains(QStringLiteral("Ajax"))) << texts.toStdString();
    ASSERT_NE(firstEmpty, nullptr);
    EXPECT_EQ(focused, firstEmpty) << "the first empty field has the keyboard focus";
    EXPECT_TRUE(messageShown);
    EXPECT_TRUE(shaken) << "the sheet shakes when it refuses OK";
    EXPECT_GE(height, neededHeight) << "the sheet grew to show the message";
    EXPECT_GE(messageHeight, messageNeeds) << "the message is not clipped";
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
    // Cancelling leaves the preferences empty too, so no later scheme can pick up the rejected
    // name.
    EXPECT_TRUE(HighlightschemeVariableReplacements::storedNameReplacements().empty());

    host.hide();
    EXPECT_EQ(run(), false) << "no sheet, and the name stays without replacement";
    // The responder is still set and would have counted a second sheet.
    EXPECT_EQ(shown, 1);
}

TEST_F(VariableSheet, exportAndImportGoThroughTheFieldsOnly)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("variables.csv"));
    const QString damaged = folder.filePath(QStringLiteral("damaged.csv"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Variable,Value\nHome,Feyenoord\nKit\n");
    // Closing writes the buffered bytes out before the dialog reads the file.
    file.close();
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    QStringList seen;
    VariableReplacementDialog::setTestResponder([&](VariableReplacementDialog& dialog) {
        ASSERT_EQ(dialog.tableView()->model()->rowCount(), 2);
        EXPECT_EQ(dialog.tableView()->model()->index(1, 0).data().toString(), QStringLiteral("Kit"));
        // A comma and quotation marks inside the name show that the export quotes its values and
        // the import reads them back unchanged.
        dialog.nameFields().front()->setText(QStringLiteral("Ajax, \"Amsterdam\""));
        dialog.colorWells().front()->setColor(QColor(1, 2, 3));
        EXPECT_TRUE(dialog.exportTo(path));
        // Other values than the exported ones, so that a successful import is visible in the
        // fields.
        dialog.nameFields().front()->setText(QStringLiteral("PSV"));
        dialog.colorWells().front()->setColor(Qt::white);
        EXPECT_FALSE(dialog.importFrom(damaged));
        // Still "PSV": the valid "Home" line of the damaged file was not taken over either, so a
        // bad line stops the whole import.
        seen << dialog.nameFields().front()->text();
        EXPECT_TRUE(dialog.importFrom(path));
        seen << dialog.nameFields().front()->text() << dialog.colorWells().front()->color().name();
        dialog.reject();
    });
    EXPECT_EQ(run(), false);
    EXPECT_EQ(seen, (QStringList { "PSV", "Ajax, \"Amsterdam\"", "#010203" }));
    // One alert in all: the good export and import raise none.
    ASSERT_EQ(alerts.texts.size(), 1);
    EXPECT_EQ(alerts.texts.front(), QStringLiteral("Line 3: a variable and its value are expected."));
    // Cancelled: the board has none of it.
    EXPECT_EQ(scheme->variables().front()->replacementName(), std::nullopt);
    EXPECT_EQ(kit->replacementColor(), std::nullopt);
}

} // namespace
