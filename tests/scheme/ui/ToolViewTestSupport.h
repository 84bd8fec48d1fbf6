/*
 * Supplies the ground the tool view tests stand on: a project saved in a temporary folder, scheme
 * files built from short lists, and helpers that read the project's settings. `SetUp` finishes
 * only after the save has reported back, so tests start with a document that has a path. The
 * derived fixture adds a tool view bound to that document, and takes it down before the document
 * goes. Tests may close or replace the document themselves; `TearDown` allows for both.
 */
#pragma once

#include "project/ProjectDocument.h"
#include "scheme/Highlightscheme.h"
#include "scheme/ui/ToolView.h"
#include "scheme/ui/ToolViewHighlightscheme.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"
#include "scheme/ui/VariableReplacementDialog.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"
#include "widgets/SkinnedAlert.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

// A saved project in a temporary folder, scheme files written beside it, and every alert answered with its first
// button (the texts are kept).
struct ToolViewFixture : ::testing::Test {
    // Declared first and so destroyed last: the folder and its files outlive the members below.
    QTemporaryDir folder;
    std::shared_ptr<ProjectDocument> document;
    std::unique_ptr<AlertAnswerer> alerts;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Remembered replacements live in the preferences, not in the project, so values left by
        // another test would reach this one.
        Preferences::remove(QString::fromLatin1(PreferenceIdentifier::Highlight::HighlightVariables));
        Preferences::remove(QString::fromLatin1(PreferenceIdentifier::Highlight::HighlightVariablesColor));
        alerts = std::make_unique<AlertAnswerer>([](const QString&, const QStringList&) { return 0; });
        document = std::make_shared<ProjectDocument>();
        bool saved = false;
        // The result comes through a callback. It sets the flag on an error too, so a failed save
        // shows as a failed expectation and not as a wait that runs out.
        document->saveAs(folder.filePath(QStringLiteral("Match.Qorlproject")), [&](const std::optional<Error>& error) {
            EXPECT_FALSE(error);
            saved = true;
        });
        ASSERT_TRUE(waitUntil([&] { return saved; }));
    }

    void TearDown() override
    {
        VariableReplacementDialog::setTestResponder({});
        // The document is null when set-up stopped early, and a test may have closed it already.
        if (document && !document->isClosing())
            document->close();
        spinEventLoop(10);
        document.reset();
        alerts.reset();
        spinEventLoop(10);
    }

    // A scheme file of buttons named and typed as given, one below the other.
    QString writeScheme(const QString& name, const std::vector<std::pair<QString, QString>>& buttons)
    {
        QJsonObject table;
        // Buttons are keyed by their index as text, "0", "1" and so on. With a step of 50 and a
        // height of 40, the third button starts at y = 10 + 50 * 2 = 110, and 10 stay free between
        // neighbours.
        for (std::size_t index = 0; index < buttons.size(); ++index) {
            table.insert(QString::number(index),
                QJsonObject { { QStringLiteral("name"), buttons[index].first },
                    { QStringLiteral("type"), buttons[index].second }, { QStringLiteral("hotKey"), QString() },
                    { QStringLiteral("x"), 10 }, { QStringLiteral("y"), 10 + 50 * static_cast<int>(index) },
                    { QStringLiteral("width"), 120 }, { QStringLiteral("height"), 40 } });
        }
        const QJsonObject scheme { { QStringLiteral("buttons"), table }, { QStringLiteral("triggers"), QJsonArray() },
            { QStringLiteral("variablesColor"), QJsonArray() },
            { QStringLiteral("variablesCalculation"), QJsonArray() } };
        return writeFile(name, QJsonDocument(scheme).toJson());
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The local QFile flushes and closes as the function returns, so the bytes are readable
        // once the caller has the path. An existing file of that name is replaced.
        return path;
    }

    static QString fixture(const QString& name) { return fixturesDir() + QStringLiteral("/schemes/") + name; }
    // A copy of a fixture scheme in the folder, under `as`.
    QString copyFixture(const QString& name, const QString& as)
    {
        const QString path = folder.filePath(as);
        // QFile::copy does not overwrite, so an earlier copy has to go first.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(fixture(name), path));
        return path;
    }

    static bool loaded(ToolViewHighlightscheme* tab)
    {
        // A null tab gives false, which lets a wait call this before the tab exists.
        return tab && tab->highlightscheme() && tab->highlightschemeView()
            && tab->highlightschemeView()->highlightscheme() == tab->highlightscheme();
    }

    QStringList storedSchemes() const { return document->setting(QStringLiteral("highlightschemes")).toStringList(); }
    QVariant lastScheme() const { return document->setting(QStringLiteral("lasthighlightscheme")); }
};

// The same, with a tool view of its own outside any window.
struct LooseToolViewFixture : ToolViewFixture {
    std::unique_ptr<ToolView> tools;

    void SetUp() override
    {
        ToolViewFixture::SetUp();
        tools = std::make_unique<ToolView>(document.get());
        tools->resize(400, 300);
        tools->show();
    }
    void TearDown() override
    {
        // The view was built on a bare pointer to the document, so it goes first.
        tools.reset();
        ToolViewFixture::TearDown();
    }
};
