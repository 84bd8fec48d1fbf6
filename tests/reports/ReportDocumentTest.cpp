// The report document: what it refuses to open, read-only copies, saving, reverting, closing, and the designer
// window it opens from the controller.

#include "reports/ReportDocument.h"
#include "app/QorlDocumentController.h"
#include "app/ui/ReportWindowController.h"
#include "app/ui/SkinnedReportWindows.h"
#include "platform/DocumentError.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UserDefaults.h"
#include "reports/ReportFile.h"
#include "reports/ReportItemLabel.h"
#include "services/AES.h"
#include "services/AESError.h"
#include "services/DocumentCipherKeys.h"
#include "services/FileVersionHeader.h"
#include "services/Preferences.h"
#include "services/SystemInformation.h"
#include "services/VersionNumber.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/OtherUser.h"
#include "tests/common/TestSupport.h"
#include "tests/reports/ReportTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

// Turns the callback into a return value: nothing on success, the error otherwise. The error
// starts as "no answer", so a save that never calls back reads as a failure. The callback writes
// to a local, so it has to run before saveAs() returns.
std::optional<Error> saveAs(Document& document, const QString& path)
{
    std::optional<Error> error = Error(QStringLiteral("no answer"));
    document.saveAs(path, [&error](const std::optional<Error>& result) { error = result; });
    return error;
}

std::shared_ptr<ReportItemLabel> label(const QString& text)
{
    auto item = ReportItemLabel::create(ReportItemShapeType::None);
    item->setStringValue(text);
    return item;
}

// Counts "savedReport" while it lives.
struct SavedReports {
    SavedReports()
        : token(NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(NotificationName::savedReport),
            nullptr, NotificationCenter::Delivery::PostingThread, [this](const Notification&) { ++count; }))
    {
    }
    // The observer's callback holds this object's address, so it must be gone before the object
    // is.
    ~SavedReports() { NotificationCenter::defaultCenter().removeObserver(token); }
    int count = 0;
    // Declared after the count because members are initialised in this order: the count is 0
    // before the observer can be called.
    ObserverToken token;
};

// Finds the window by its object name among the application's top-level widgets. One that exists
// but is hidden does not count as shown.
bool reportWindowShown()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("Report Window Controller") && window->isVisible())
            return true;
    }
    return false;
}

} // namespace

TEST(ReportDocument, RefusesWhatIsNoEditableReport)
{
    const auto cipher = AES::withKeyString(DocumentCipherKeys::report());
    ASSERT_TRUE(cipher);
    // This text deciphers properly and fails only afterwards, as JSON. The cases below expect the
    // cipher's error for it all the same, not a message about JSON.
    const QByteArray noJson = *cipher->encrypt(QStringLiteral("{not json"));
    const auto otherKey = AES::withKeyString(QStringLiteral("0123456789abcdef0123456789abcdef"));
    ASSERT_TRUE(otherKey);
    // Under another key the padding still comes out right now and then (about one in 256: the bytes then decipher,
    // or fail as text that is no UTF-8), and the vector may begin like JSON text: a sample that does neither, so
    // that the case does not hang on chance.
    QByteArray wrongKey;
    AESError wrongKeyError = AESError::decryptionFailed;
    do
        wrongKey = *otherKey->encrypt(QStringLiteral("{\"items\": {}}"));
    while (QByteArray(" \t\r\n{[\xef").contains(wrongKey.at(0)) || cipher->decrypt(wrongKey, &wrongKeyError)
        || wrongKeyError != AESError::decryptionFailed);
    // An initialisation vector that began like JSON text would be taken for a plain file: one that does not.
    QByteArray enciphered;
    do
        enciphered = *cipher->encrypt(QStringLiteral("{\"items\": {}}"));
    while (QByteArray(" \t\r\n{[\xef").contains(enciphered.at(0)));
    const QString cipherError = localizedDescription(AESError::decryptionFailed);
    // Qt's own words and offset for the bytes, as the reader is to pass them on.
    const auto jsonError = [](const QByteArray& bytes) {
        // The expected message is put together from parsing the same bytes here, so the test does
        // not depend on how Qt words its errors.
        QJsonParseError error;
        QJsonDocument::fromJson(bytes, &error);
        return QStringLiteral("The report is not valid JSON: %1 (at byte %2).")
            .arg(error.errorString())
            .arg(error.offset);
    };
    const QByteArray malformed("{\"items\": [1,, 2]}");
    // The leading blanks are part of the case: a file that begins with white space is still taken
    // for plain JSON and gets the parser's message, not the cipher's.
    const QByteArray truncated("  {\"items\": {\"0\": ");
    struct Case {
        QString name;
        QByteArray data;
        QString type;
        QString error;
    };
    // Fifteen bytes are one short of an AES block. The 64 bytes are four whole blocks, so that
    // case is not turned down for its length. The type is handed to the reader separately, which
    // is why "another type" can have the same file extension as the rest.
    std::vector<Case> cases {
        { "empty", QByteArray(), reportType(), localizedDescription(DocumentError::FileIsEmpty) },
        { "another type", QByteArray("{}"), QStringLiteral("Qorl Highlight scheme"),
            localizedDescription(DocumentError::UnknownFileType) },
        { "fifteen bytes", QByteArray(15, 'x'), reportType(), cipherError },
        { "neither JSON nor enciphered", QByteArray(64, 'x'), reportType(), cipherError },
        { "enciphered text that is no JSON", noJson, reportType(), cipherError },
        { "enciphered under another key", wrongKey, reportType(), cipherError },
        { "malformed plain JSON", malformed, reportType(), jsonError(malformed) },
        { "truncated plain file", truncated, reportType(), jsonError(truncated) },
    };
    // Covers each length too short to hold even the whole initialisation vector. The cut pieces
    // keep the first byte chosen above, so none of them is mistaken for plain text.
    for (int size = 1; size < AES::ivSize; ++size)
        cases.push_back({ QStringLiteral("enciphered cut to %1 bytes").arg(size), enciphered.left(size), reportType(),
            cipherError });
    QTemporaryDir folder;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name.toStdString());
        const QString path = folder.filePath(QStringLiteral("%1.Qorlreport").arg(item.name));
        writeBytes(path, item.data);
        // Made anew for each case, so the count starts at zero. It has to stay there: the reader
        // returns its error and leaves showing it to the caller.
        AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
        ReportDocument document;
        const auto error = document.readFromUrl(path, item.type);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->localizedDescription(), item.error);
        EXPECT_EQ(alerts.shown, 0);
    }
}

TEST(ReportDocument, ATopLevelArrayOpensEmptyAndClean)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("List.Qorlreport");
    writeBytes(path, "[1, 2]");
    ReportDocument document;
    // Put in before the read to show what an array does to the report. It is valid JSON, so there
    // is no error, but it brings no items and this label stays.
    document.report()->appendItem(label("kept"));
    EXPECT_FALSE(document.readFromUrl(path, reportType()));
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_EQ(document.report()->reportItems().size(), 1u) << "nothing is loaded";
    // A read without an error leaves the document free to be saved, unlike the failed revert
    // tested further down.
    EXPECT_TRUE(document.shouldSave());
}

TEST(ReportDocument, AReadOnlyCopyIsWrittenAndRefusedWithItsAlertAndNoWindow)
{
    QTemporaryDir folder;
    const QString editable = folder.filePath("Weekly.Qorlreport");
    ReportDocument document;
    document.report()->appendItem(label("Goals"));
    // Saved first because the copy's name is made from the document's own: "Weekly" becomes
    // "Weekly read-only".
    ASSERT_FALSE(saveAs(document, editable));
    EXPECT_EQ(document.readOnlyCopyName(), "Weekly read-only");
    const QString copy = folder.filePath(document.readOnlyCopyName() + ".Qorlreport");
    ASSERT_FALSE(document.saveReadOnlyCopy(copy));
    // Writing the copy is no save of the document: the copy does not become its file, and the
    // document goes on pointing at the editable one.
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_EQ(document.fileUrl(), QFileInfo(editable).absoluteFilePath());

    // The panels read it with the key: the same report.
    const auto contents = ReportFile::parse(fileBytes(copy));
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->form, ReportFile::Form::readOnly);
    EXPECT_EQ(contents->dictionary.value("items"), ReportFile::parse(fileBytes(editable))->dictionary.value("items"));

    endSharedDocumentController();
    {
        QorlDocumentController controller;
        AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
        const QByteArray before = fileBytes(copy);
        controller.openDocumentsAndShow({ copy });
        ASSERT_TRUE(waitUntil([&] { return alerts.shown >= 1; }, 30000));
        // The wait above ends with the first alert. These further 50 milliseconds give a second
        // one the time to turn up, which the comparison of the whole list would then catch.
        spinEventLoop(50);
        EXPECT_EQ(alerts.texts, QStringList { localizedDescription(DocumentError::ReadOnlyFile) }) << "shown once";
        EXPECT_TRUE(controller.documents().empty());
        EXPECT_FALSE(reportWindowShown());
        // Being refused must not cost the file anything: its bytes are those read before the
        // attempt.
        EXPECT_EQ(fileBytes(copy), before);

        // The editable one opens in its window.
        controller.openDocumentsAndShow({ editable });
        // The document is in the controller's list as soon as the call returns, while its window
        // may take longer and is waited for.
        ASSERT_EQ(controller.documents().size(), 1u);
        EXPECT_TRUE(waitUntil(reportWindowShown, 30000));
        // A plain pointer into the controller's list, which owns the document.
        auto* opened = dynamic_cast<ReportDocument*>(controller.documents().front().get());
        ASSERT_NE(opened, nullptr);
        ASSERT_NE(SkinnedReportWindows::windowController(*opened), nullptr);
        opened->close();
        // The window goes with its controller, which the closed document deletes later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(reportWindowShown());
    }
    endSharedDocumentController();
}

TEST(ReportDocument, WritingAReadOnlyCopyThatFailsSaysSo)
{
    ReportDocument document;
    document.report()->appendItem(label("Goals"));
    QTemporaryDir folder;
    // The folder is never created, so the write fails whatever rights the user running the test
    // has.
    const QString path = folder.filePath("missing folder/Weekly read-only.Qorlreport");
    const auto error = document.saveReadOnlyCopy(path);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->localizedDescription().contains("Weekly read-only.Qorlreport")) << error->what();
    EXPECT_FALSE(QFile::exists(path));
}

// A report saved into a folder another user may write into, its temporary swapped for a link to a private file of
// the analyst's the moment before it takes the report's name.
TEST(ReportDocument, ASaveDefeatedByASwappedTemporarySaysSoAndLeavesTheReport)
{
    const otheruser::SharedFolder shared;
    ReportDocument document;
    document.report()->appendItem(label("Goals"));
    // This save has to succeed, so that a good report already lies at the path. The second label
    // then makes the document differ from it, and the next save has something to write.
    ASSERT_FALSE(saveAs(document, shared.folder + "/Weekly.Qorlreport"));
    document.report()->appendItem(label("Shots"));
    document.updateChangeCount(Document::ChangeType::changeDone);
    otheruser::expectSaveDefeatedBySwap(document, shared.secret);
}

TEST(ReportDocument, AFailedSaveKeepsTheEditsAndPostsNothing)
{
    // Made before the document, so that no save of it goes uncounted.
    SavedReports saved;
    ReportDocument document;
    document.report()->appendItem(label("Goals"));
    // Marks the document as edited by hand. The failed save below must leave this mark, and the
    // successful one must clear it.
    document.updateChangeCount(Document::ChangeType::changeDone);
    QTemporaryDir folder;
    EXPECT_TRUE(saveAs(document, folder.filePath("missing folder/Weekly.Qorlreport")));
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_EQ(saved.count, 0);

    ASSERT_FALSE(saveAs(document, folder.filePath("Weekly.Qorlreport")));
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_EQ(saved.count, 1);
    // Autosave in place writes the own file and says so too.
    EXPECT_TRUE(document.autosavesInPlace());
    document.report()->appendItem(label("Shots"));
    document.updateChangeCount(Document::ChangeType::changeDone);
    // Starts as an error for the same reason as in saveAs() above: an autosave that never answers
    // must not pass for a success.
    std::optional<Error> error = Error(QStringLiteral("no answer"));
    document.autosave([&error](const std::optional<Error>& result) { error = result; });
    EXPECT_FALSE(error);
    EXPECT_EQ(saved.count, 2);
    // The items are stored as an object with one entry for each item, so two entries mean that
    // "Shots" reached the file beside "Goals". Were it no object, toObject() would give an empty
    // one and the size would be 0.
    EXPECT_EQ(ReportFile::parse(fileBytes(document.fileUrl()))->dictionary.value("items").toObject().size(), 2);
}

TEST(ReportDocument, AFailedRevertLeavesTheFileAlone)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Weekly.Qorlreport");
    ReportDocument document;
    document.report()->appendItem(label("Goals"));
    ASSERT_FALSE(saveAs(document, path));
    document.report()->appendItem(label("Shots"));
    // The file holds "Goals" alone, so going back to it drops "Shots" and one item is left.
    ASSERT_FALSE(document.revert());
    EXPECT_EQ(document.report()->reportItems().size(), 1u);

    writeBytes(path, "damaged");
    const auto error = document.revert();
    ASSERT_TRUE(error);
    // A failed revert does not bring the former items back: the report is left empty. Written out,
    // that would replace the file with a report of nothing, hence the refusals that follow.
    EXPECT_TRUE(document.report()->reportItems().empty());
    // Gives the document a change to save, so that the refusals below are not simply a matter of
    // having nothing to do.
    document.updateChangeCount(Document::ChangeType::changeDone);
    EXPECT_TRUE(saveAs(document, path)) << "the emptied report is not written";
    // Starts empty, the other way round from the saves above: here an error is the expected
    // answer, so a callback that never came would fail the check.
    std::optional<Error> autosaved;
    document.autosave([&autosaved](const std::optional<Error>& result) { autosaved = result; });
    EXPECT_TRUE(autosaved);
    // Neither the save nor the autosave touched the file, damaged as it is.
    EXPECT_EQ(fileBytes(path), QByteArray("damaged"));

    // A good read makes it saveable again.
    ReportDocument other;
    other.report()->appendItem(label("Again"));
    ASSERT_FALSE(saveAs(other, path));
    ASSERT_FALSE(document.revert());
    EXPECT_FALSE(saveAs(document, path));
}

TEST(ReportDocument, TheNewerVersionQuestionLeavesTheLockFree)
{
    // The stored version is derived from the running one, so the file stays newer whatever the
    // program's version is: a running 5.2 would give "6.0.0".
    const VersionNumber running = VersionNumber::fromText(appVersionString());
    QJsonObject stored = jsonObject(R"({"items": {"0": {"type": 0, "x": 0, "y": 0, "width": 1, "height": 1}}})");
    stored.insert("version",
        QJsonObject { { "application",
            QJsonObject { { "name", "Quorlane" }, { "version", QStringLiteral("%1.0.0").arg(running.major + 1) } } } });
    QTemporaryDir folder;
    const QString path = folder.filePath("Newer.Qorlreport");
    writeBytes(path, QJsonDocument(stored).toJson());

    ReportDocument document;
    // Kept by the test so that the writer thread can have its own shared pointer to the very
    // report that the document reads into.
    const auto report = document.report();
    bool lockWasFree = false;
    AlertAnswerer alerts([&](const QString&, const QStringList&) {
        // Another thread may write while the analyst thinks.
        auto writer = std::async(std::launch::async, [report] { report->readWriteLock().write([] {}); });
        lockWasFree = writer.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        return 1; // No
    });
    const auto error = document.readFromUrl(path, reportType());
    EXPECT_EQ(alerts.shown, 1);
    EXPECT_TRUE(lockWasFree);
    // Answering No comes back as an error, and the item in the file has not been loaded.
    ASSERT_TRUE(error);
    EXPECT_TRUE(report->reportItems().empty());
}

TEST(ReportDocument, ClosesOnceAndStopsAutosaving)
{
    ReportDocument document;
    // The document lets go of its report when it closes. This pointer keeps the report alive so
    // that the test can see what closing did to it.
    const auto report = document.report();
    report->appendItem(label("Goals"));
    report->registerVariables("[Team]");
    int closed = 0;
    QObject::connect(&document, &Document::closed, [&closed] { ++closed; });
    document.close();
    // Closing again must be harmless and must not emit the signal a second time.
    document.close();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(document.report(), nullptr);
    EXPECT_TRUE(report->reportItems().empty());
    // Closing empties the items but leaves the registered variables: the one from "[Team]" is
    // still there.
    EXPECT_EQ(report->variables().size(), 1u);
    // Asking for an autosave after the close has no effect, so nothing can be written later for a
    // report that is gone.
    document.scheduleAutosaving();
    EXPECT_FALSE(document.isAutosaveScheduled());
    // A closed document has no report to copy, so the result holds an error in place of a
    // document.
    const auto duplicate = document.duplicate();
    ASSERT_FALSE(duplicate);
    EXPECT_EQ(duplicate.error().localizedDescription(), localizedDescription(DocumentError::FileDoesNotExists));
}
