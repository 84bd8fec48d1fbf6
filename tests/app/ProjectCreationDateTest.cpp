// A project's creation date is the one its settings keep in whole seconds, from its first save on: a reopen and a
// save without a change write the timeline's file record as the first save did, but for the save's generation.

#include "platform/Document.h"
#include "tests/app/OpenedDocumentsFixture.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/SavePanelAnswer.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

struct ProjectCreationDate : OpenedDocumentsFixture {
    // The "file" record of the package's timeline files, by file name, without the save's generation (each save
    // counts one on).
    static QJsonObject fileRecords(const QString& package)
    {
        QJsonObject records;
        for (const QString& name : QDir(package).entryList({ "*.json" }, QDir::Files)) {
            QFile file(QDir(package).filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QJsonObject record
                = QJsonDocument::fromJson(file.readAll()).object().value("file").toArray().at(0).toObject();
            record.remove("fileVersion");
            records.insert(name, record);
        }
        return records;
    }
    static void save(Document& document)
    {
        bool saved = false;
        document.save([&](const std::optional<Error>& error) {
            EXPECT_FALSE(error) << error->localizedDescription().toStdString();
            saved = true;
        });
        ASSERT_TRUE(waitUntil([&] { return saved; }, 60000));
    }
};

} // namespace

TEST_F(ProjectCreationDate, aReopenAndASaveWithoutAChangeWriteTheSameFileRecord)
{
    if (!MediaFixtures::ffmpegAvailable())
        GTEST_SKIP() << "the ffmpeg program is missing";
    const QString folder = QDir(temporary.path()).canonicalPath();
    const QString video = QDir(folder).filePath("Derby.mp4");
    ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), video));
    const QString project = QDir(folder).filePath("Derby.Qorlproject");
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    answerSavePanel(video);
    controller->newDocument();
    // Its first save ends once the document holds the package it wrote, a moment after the files are there.
    ASSERT_TRUE(waitUntil(
        [&] {
            return controller->documents().size() == 1 && !fileRecords(project).isEmpty()
                && controller->documents().front()->fileUrl() == project;
        },
        60000))
        << answerer.texts.join("\n").toStdString();
    save(*controller->documents().front());
    const QJsonObject first = fileRecords(project);
    ASSERT_FALSE(first.isEmpty());
    for (const QJsonValue& record : first)
        EXPECT_TRUE(record.toObject().contains("creationTimeintervalSince1970"))
            << QJsonDocument(first).toJson().toStdString();
    controller->documents().front()->close();
    ASSERT_TRUE(waitUntil([&] { return controller->documents().empty(); }));

    controller->openDocumentsAndShow({ project });
    ASSERT_TRUE(waitUntil([&] { return controller->documents().size() == 1; }, 60000));
    spinEventLoop(200);
    save(*controller->documents().front());
    EXPECT_EQ(QJsonDocument(fileRecords(project)).toJson().toStdString(), QJsonDocument(first).toJson().toStdString());
    controller->documents().front()->close();
}
