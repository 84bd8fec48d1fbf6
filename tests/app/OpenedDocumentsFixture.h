#pragma once

// A shared document controller of the test's own, settings in the test's folder, and copies of the sample project:
// for tests that open documents as the analyst does and look at what lands on disk.

#include "app/QorlDocumentController.h"
#include "platform/Document.h"
#include "platform/PackageLock.h"
#include "platform/UserDefaults.h"
#include "services/Preferences.h"
#include "tests/common/SavePanelAnswer.h"
#include "tests/common/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

struct OpenedDocumentsFixture : ::testing::Test {
    QTemporaryDir temporary;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    std::unique_ptr<QorlDocumentController> controller;

    void SetUp() override
    {
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        endSharedDocumentController();
        controller = std::make_unique<QorlDocumentController>();
    }
    void TearDown() override
    {
        controller.reset();
        UserDefaults::setStandardForTesting(nullptr);
    }

    // A copy of the sample project in the test's folder.
    QString sampleProject(const QString& name)
    {
        const QString target = QDir(temporary.path()).filePath(name);
        QDir().mkpath(target);
        const QString source = fixturesDir() + "/packages/Sample.Qorlproject";
        for (const QString& entry : QDir(source).entryList(QDir::Files))
            QFile::copy(source + "/" + entry, target + "/" + entry);
        return target;
    }
};

namespace openeddocuments {

// A new project made from `video` as File ▸ New asks for it: the open panel answered with the video; the project,
// named after it beside it, once it is open (none when it did not come).
inline std::shared_ptr<Document> newProjectFrom(QorlDocumentController& controller, const QString& video)
{
    answerSavePanel(video);
    controller.newDocument();
    const QString name = QFileInfo(video).completeBaseName() + ".Qorlproject";
    std::shared_ptr<Document> made;
    waitUntil([&] {
        for (const auto& document : controller.documents())
            if (QFileInfo(document->fileUrl()).fileName() == name)
                made = document;
        return made != nullptr;
    });
    return made;
}

// Every file of `package` but its lock (which its holder renews), with its size and time.
inline QStringList filesBesideTheLock(const QString& package)
{
    QStringList entries;
    QDirIterator it(package, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName() != QLatin1String(PackageLock::fileName))
            entries.append(it.filePath() + " " + QString::number(it.fileInfo().size()) + " "
                + QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch()));
    }
    entries.sort();
    return entries;
}

// A lock on `package` as a Quorlane on another machine leaves it, renewed just now.
inline QByteArray lockHeldElsewhere(const QString& package)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return QJsonDocument(
        QJsonObject { { "pid", 4711 }, { "host", "studio-2" }, { "user", "anna" }, { "path", package },
            { "since", now.addSecs(-3600).toString(Qt::ISODate) }, { "renewed", now.toString(Qt::ISODate) } })
        .toJson();
}

} // namespace openeddocuments
