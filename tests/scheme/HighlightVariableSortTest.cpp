/*
 * Checks that sorting variables by name follows the language's alphabet, compares digits as
 * characters and is stable, using small lists turned into variables and back into names.
 */
#include "scheme/HighlightVariable.h"

#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

std::vector<std::shared_ptr<HighlightVariable>> variables(const QStringList& names)
{
    std::vector<std::shared_ptr<HighlightVariable>> list;
    for (const QString& name : names)
        list.push_back(std::make_shared<HighlightVariable>(name, std::nullopt));
    return list;
}

QStringList names(const std::vector<std::shared_ptr<HighlightVariable>>& list)
{
    QStringList result;
    for (const auto& variable : list)
        result << variable->name();
    return result;
}

} // namespace

TEST(HighlightVariableSort, ByNameInTheLocalesOrderWithoutNumbers)
{
    // The default locale is shared by the whole process, so it is kept here and put back at the
    // end; otherwise later tests would run under US English.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        QStringList names;
        QStringList expected;
    };
    // "Half 10" comes before "Half 9" because "1" sorts before "9". "Été" sorts among the E words,
    // after "Ende" since t follows n, and not behind "Zone".
    const std::vector<Case> cases {
        { { "B", "a" }, { "a", "B" } },
        { { "Half 9", "Half 10" }, { "Half 10", "Half 9" } },
        { { "Zone", "Été", "Ende" }, { "Ende", "Été", "Zone" } },
        { { "Goal" }, { "Goal" } },
        { {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.names.join(", ")));
        auto list = variables(c.names);
        sortVariablesByLocalizedName(list);
        EXPECT_EQ(names(list), c.expected);
    }

    // Equal names keep their order.
    auto list = variables({ "Player", "Corner", "Player" });
    // The two players have equal names, so only their pointers can tell them apart. "Corner" moves
    // to the front, leaving them at 1 and 2.
    const auto first = list[0];
    const auto second = list[2];
    sortVariablesByLocalizedName(list);
    EXPECT_EQ(list[1], first);
    EXPECT_EQ(list[2], second);
    QLocale::setDefault(before);
}
