// The variables CSV: export, import back, and damaged or foreign files.

#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "scheme/VariableReplacementsCSV.h"
#include "tests/common/FuzzInputs.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct VariableReplacementsCSVTest : ::testing::Test {
    std::shared_ptr<Highlightscheme> scheme = Highlightscheme::create();

    // Passing std::nullopt gives a variable without a replacement, which is not the same as one
    // replaced by an empty text.
    std::shared_ptr<HighlightVariable> variable(const QString& name, std::optional<QString> value)
    {
        auto added = scheme->addVariable(name);
        added->setReplacementName(std::move(value));
        return added;
    }
    QStringList values() const
    {
        QStringList list;
        // The scheme keeps its name variables sorted and not in the order they were added: the
        // tests below add Team before Half, yet expect Half first.
        for (const auto& entry : scheme->variables())
            list << entry->name() + QStringLiteral("=") + entry->replacementName().value_or(QStringLiteral("<none>"));
        for (const auto& entry : scheme->variablesColor())
            list << entry->name() + QStringLiteral("=")
                    + (entry->replacementColor() ? entry->replacementColor()->name(QColor::HexArgb)
                                                 : QStringLiteral("<none>"));
        return list;
    }
    // Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. A
    // file that does not open gives no bytes, so its case then fails on the error text as well.
    static QByteArray fixture(const char* name)
    {
        QFile file(fixturesDir() + QStringLiteral("/variables/") + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    }
};

TEST_F(VariableReplacementsCSVTest, RoundTripKeepsCommasQuotesAccentsAndColours)
{
    variable(QStringLiteral("Team, home"), QStringLiteral("Ajax \"the\" club, Amsterdam"));
    variable(QStringLiteral("Spieler"), QStringLiteral("Müller, Thomas – 25 ⚽"));
    // Spreadsheets may take a leading = or - for a formula, so both have to come back exactly as
    // they were.
    variable(QStringLiteral("=Sum"), QStringLiteral("-1 goal"));
    variable(QStringLiteral("Empty"), std::nullopt);
    auto home = scheme->addVariableColor(QStringLiteral("Heim, \"rot\""), Qt::blue);
    // An alpha of 128 shows whether transparency survives the file: this colour reads as #800a141e
    // in values().
    home->setReplacementColor(QColor(10, 20, 30, 128));
    scheme->addVariableColor(QStringLiteral("Away"), QColor(Qt::green));
    const QStringList exported = values();

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("variables.csv"));
    ASSERT_TRUE(VariableReplacementsCSV::write(*scheme, path));
    // Overwrites every replacement before the import. Without this, an import that did nothing
    // would still match the exported values.
    for (const auto& entry : scheme->variables())
        entry->setReplacementName(QStringLiteral("changed"));
    for (const auto& entry : scheme->variablesColor())
        entry->setReplacementColor(Qt::black);

    const auto result = VariableReplacementsCSV::applyFile(*scheme, path);
    EXPECT_FALSE(result.error) << result.error.value_or(QString()).toStdString();
    EXPECT_TRUE(result.skipped.isEmpty()) << result.skipped.join(u'\n').toStdString();
    // Four name variables and two colour variables. The one without a replacement counts too,
    // since its empty value is applied.
    EXPECT_EQ(result.applied, 6);
    QStringList expected = exported;
    // No value is written as an empty one, and a colour without replacement comes back as the colour in effect.
    expected.replaceInStrings(QStringLiteral("Empty=<none>"), QStringLiteral("Empty="));
    // After the import Away has a replacement of its own, equal to its opaque green, where it had
    // none before.
    expected.replaceInStrings(QStringLiteral("Away=<none>"), QStringLiteral("Away=#ff00ff00"));
    EXPECT_EQ(values(), expected);
}

TEST_F(VariableReplacementsCSVTest, ForeignFilesReadByTheirHeaderLine)
{
    variable(QStringLiteral("Team"), std::nullopt);
    variable(QStringLiteral("Half"), std::nullopt);
    scheme->addVariableColor(QStringLiteral("Home"), Qt::red);
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList values;
        // The number of lines passed over. A skipped line is no error, and the lines around it are
        // still applied.
        int skipped;
    };
    // In the first case the quotes keep the semicolon of "1;st" inside the value. In the second,
    // Team gets A and then C, while Keeper is unknown and Home, with no kind given, is looked up
    // as a name variable, which makes two skipped lines. In the third, Team is skipped because its
    // line says colour, and the spaces around Home's colour are dropped.
    const Case cases[] = {
        { "BOM, CRLF, header in another language, a spreadsheet's semicolons",
            QByteArray("\xEF\xBB\xBFVariabele;Vervangende waarde\r\nTeam;Ajax\r\nHalf;\"1;st\"\r\n"),
            { "Half=1;st", "Team=Ajax", "Home=<none>" }, 0 },
        { "a later line wins, unknown names and a colour variable's name as text are skipped",
            QByteArray("V,R\nTeam,A\nKeeper,B\nHome,#00ff00\nTeam,C,variable,extra\n"),
            { "Half=<none>", "Team=C", "Home=<none>" }, 2 },
        { "a colour line for a name variable is skipped", QByteArray("V,R,K\nTeam,#00ff00,colour\nHome, #00ff00 ,colour"),
            { "Half=<none>", "Team=<none>", "Home=#ff00ff00" }, 1 },
    };
    for (const Case& test : cases) {
        // The cases share one scheme, so the replacements are cleared to keep one case's values
        // out of the next.
        for (const auto& entry : scheme->variables())
            entry->setReplacementName(std::nullopt);
        for (const auto& entry : scheme->variablesColor())
            entry->setReplacementColor(std::nullopt);
        const auto result = VariableReplacementsCSV::apply(*scheme, test.bytes);
        EXPECT_FALSE(result.error) << test.what;
        EXPECT_EQ(values(), test.values) << test.what;
        EXPECT_EQ(result.skipped.size(), test.skipped) << test.what << " " << result.skipped.join(u'|').toStdString();
    }
}

TEST_F(VariableReplacementsCSVTest, DamagedFilesChangeNothingAndNameTheLine)
{
    // Starts with a value, so that both a changed and a cleared replacement would be noticed.
    variable(QStringLiteral("Team"), QStringLiteral("Before"));
    variable(QStringLiteral("Half"), std::nullopt);
    scheme->addVariableColor(QStringLiteral("Home"), Qt::red);
    const QStringList before = values();
    struct Case {
        QByteArray bytes;
        QString error;
    };
    // The array with zero bytes needs its length of 4, as a C string would end at the first zero.
    // The last two cases go one past their bound. The repeated lines take 7 bytes each, about 70
    // KB together, so they meet the line limit well before the size limit.
    const Case cases[] = {
        { fixture("unclosed-quote.csv"), QStringLiteral("Line 4: a quoted field does not end.") },
        { fixture("missing-value.csv"), QStringLiteral("Line 4: a variable and its value are expected.") },
        { fixture("bad-colour.csv"), QStringLiteral("Line 3: “not a colour” is not a colour.") },
        { QByteArray(), QStringLiteral("Line 1: the header line is missing.") },
        { QByteArray("\xFF\xFE\x00\xD8", 4), QStringLiteral("The CSV file was unreadable by the system.") },
        { QByteArray(VariableReplacementsCSV::maximumFileSize + 1, 'a'), QStringLiteral("The file is larger than 1 MB.") },
        { QByteArray("V,R\n") + QByteArray("Team,x\n").repeated(VariableReplacementsCSV::maximumRows + 1),
            QStringLiteral("The file has more than 10,000 lines.") },
    };
    for (const Case& test : cases) {
        const auto result = VariableReplacementsCSV::apply(*scheme, test.bytes);
        EXPECT_EQ(result.error.value_or(QString()), test.error);
        EXPECT_EQ(result.applied, 0);
        // Nothing is reset between the cases: each has to leave the scheme as it found it, or the
        // ones after it fail too.
        EXPECT_EQ(values(), before) << test.error.toStdString();
    }
    // At the bounds the file is still taken.
    const auto atBound = VariableReplacementsCSV::apply(
        *scheme, QByteArray("V,R\n") + QByteArray("Team,x\n").repeated(VariableReplacementsCSV::maximumRows));
    // The header line does not count towards the limit, as maximumRows lines after it are still
    // accepted.
    EXPECT_FALSE(atBound.error);
    // Team sorts after Half and is therefore the last name variable.
    EXPECT_EQ(scheme->variables().back()->replacementName(), QStringLiteral("x"));
}

// The fuzzer's seeds and every input it failed on, through the import into a board with a variable of each kind.
TEST(VariableReplacementsCSVReplay, EveryFuzzedInputIsAppliedOrRefused)
{
    replayFuzzInputs("variable-replacements", [](const QByteArray& bytes) {
        // A new scheme for each input, so that no result depends on the inputs replayed before it.
        auto scheme = Highlightscheme::create();
        scheme->addVariable(QStringLiteral("Team"));
        scheme->addVariableColor(QStringLiteral("Home"), Qt::red);
        const auto result = VariableReplacementsCSV::apply(*scheme, bytes);
        // True stands for an applied input and false for one refused with an error.
        return !result.error.has_value();
    });
}

} // namespace
