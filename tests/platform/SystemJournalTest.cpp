#include "platform/SystemJournal.h"
#include "tests/common/JournalReceiver.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

Q_LOGGING_CATEGORY(journalTestRouted, "routed", QtInfoMsg)
Q_LOGGING_CATEGORY(journalTestOther, "other", QtInfoMsg)

QStringList& passedOn()
{
    static QStringList lines;
    return lines;
}

void recordPassedOn(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    passedOn().append(QString::fromUtf8(context.category) + QStringLiteral(": ") + message);
}

struct SystemJournalTest : ::testing::Test {
    // A socket's path must be short: directly in /tmp.
    QTemporaryDir folder { QStringLiteral("/tmp/quorlane-journal-XXXXXX") };
    QString socket = QDir(folder.path()).filePath(QStringLiteral("journal"));
};

} // namespace

// Each entry's fields as journald reads them, a message with line feeds in the protocol's binary form, a long one
// cut at a character, and nothing taken where no journal listens.
TEST_F(SystemJournalTest, AnEntryCarriesItsMessageLevelIdentifierAndCategory)
{
    JournalReceiver journal(socket);
    const struct {
        QtMsgType type;
        QString message;
        QByteArray priority;
    } cases[] = {
        { QtInfoMsg, QStringLiteral("AppDelegate :: init()"), "6" },
        { QtWarningMsg, QStringLiteral("first line\nsecond = line"), "4" },
        { QtDebugMsg, QStringLiteral("Gegenstöße"), "7" },
    };
    for (const auto& entry : cases)
        EXPECT_TRUE(SystemJournal::send(socket, QStringLiteral("Quorlane"), "internal", entry.type, entry.message));
    const QList<JournalReceiver::Entry> received = journal.entries();
    ASSERT_EQ(received.size(), 3);
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(QString::fromUtf8(received[index].value("MESSAGE")), cases[index].message);
        EXPECT_EQ(received[index].value("PRIORITY"), cases[index].priority);
        EXPECT_EQ(received[index].value("SYSLOG_IDENTIFIER"), "Quorlane");
        EXPECT_EQ(received[index].value("QT_CATEGORY"), "internal");
    }

    const QString tooLong = QString(SystemJournal::maximumMessageBytes - 1, QLatin1Char('a')) + QStringLiteral("ö!");
    EXPECT_TRUE(SystemJournal::send(socket, QStringLiteral("Quorlane"), "system", QtInfoMsg, tooLong));
    const QByteArray cut = journal.entries().last().value("MESSAGE");
    EXPECT_EQ(cut, QByteArray(SystemJournal::maximumMessageBytes - 1, 'a'));

    EXPECT_FALSE(SystemJournal::send(
        QDir(folder.path()).filePath(QStringLiteral("none")), QStringLiteral("Quorlane"), "internal", QtInfoMsg, "x"));
}

// Routed, the chosen categories reach the journal and no longer the handler before; the others still do.
TEST_F(SystemJournalTest, RoutedCategoriesGoToTheJournalAndTheOthersWhereTheyWent)
{
    JournalReceiver journal(socket);
    const QByteArray previousSocket = qgetenv("QUORLANE_JOURNAL_SOCKET");
    qputenv("QUORLANE_JOURNAL_SOCKET", QFile::encodeName(socket));
    EXPECT_EQ(SystemJournal::socketPath(), socket);
    passedOn().clear();
    const QtMessageHandler before = qInstallMessageHandler(recordPassedOn);
    SystemJournal::routeCategories(QStringLiteral("Quorlane"), { "routed" });
    qCInfo(journalTestRouted, "%s", "to the journal");
    qCInfo(journalTestOther, "%s", "to the terminal");
    qInstallMessageHandler(before);
    qputenv("QUORLANE_JOURNAL_SOCKET", previousSocket);

    EXPECT_EQ(journal.messages(), QStringList { QStringLiteral("to the journal") });
    EXPECT_EQ(passedOn(), QStringList { QStringLiteral("other: to the terminal") });
}

// A journal that does not read: entries past its queue are dropped, none is held for long, and once it reads
// again the next entry reaches it.
TEST_F(SystemJournalTest, AFullJournalDropsEntriesAndTakesThemAgainOnceItReads)
{
    JournalReceiver journal(socket);
    int taken = 0;
    constexpr int sent = 2000;
    for (int index = 0; index < sent; ++index)
        taken += SystemJournal::send(socket, QStringLiteral("Quorlane"), "internal", QtInfoMsg,
            QStringLiteral("line %1").arg(index));
    EXPECT_GT(taken, 0);
    EXPECT_LT(taken, sent);
    EXPECT_EQ(journal.entries().size(), taken);
    EXPECT_TRUE(SystemJournal::send(socket, QStringLiteral("Quorlane"), "internal", QtInfoMsg, "after"));
    EXPECT_EQ(journal.messages().last(), "after");
}
