// The projects of a multi-project report: entries of a report file, loads of real packages in the background, the
// switch of timeline, the reload after the same project was saved in its own window, and names in placeholder form.

#include "reports/MultiProject.h"
#include "platform/NotificationName.h"
#include "platform/PropertyList.h"
#include "platform/ThreadPoolWork.h"
#include "project/MultiProjectReportDocument.h"
#include "project/ProjectAngles.h"
#include "reports/MultiProjectEvent.h"
#include "reports/MultiProjectHighlight.h"
#include "reports/ReportTimeline.h"
#include "reports/ui/MultiProjectReportsInspectorViewController.h"
#include "reports/ui/MultiProjectReportsMainViewController.h"
#include "reports/ui/MultiProjectReportsMenuViewController.h"
#include "scheme/HighlightVariable.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "video/Angles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>
#include <functional>

#include <gtest/gtest.h>

using namespace projecttest;

namespace {

// Takes a JSON value and not a string, so that a case can also give a url of the wrong type, such
// as 7.
QJsonObject entry(const QJsonValue& url)
{
    return QJsonObject { { "url", url } };
}

QString fileUrl(const QString& path)
{
    return QUrl::fromLocalFile(path).toString();
}

// A source over a timeline of its own, for the wrappers (no package).
struct Wrapped {
    // Created without a document, so nothing here has a project behind it. The members keep the
    // timeline, row and highlight alive for as long as a test uses the wrapper.
    std::shared_ptr<Timeline> timeline = Timeline::create(nullptr);
    std::shared_ptr<Row> row;
    std::shared_ptr<Highlight> highlight;

    explicit Wrapped(const QString& rowName, const QStringList& events)
    {
        row = timeline->addRow(rowName, Qt::red, false);
        highlight = row->addHighlight(std::make_shared<Highlight>(row, 10, 14), { .quiet = true, .plain = true });
        // Events are added in the order of the list, which the tests rely on when they look at the
        // first and last event.
        for (const QString& name : events)
            highlight->addEvent(name);
    }
};

// Projects saved in a temporary folder, and every "MultiProjectFinishedLoading" counted by its object.
struct MultiProjectLoad : ::testing::Test {
    QTemporaryDir folder;
    // The key is an address used only for comparison and never followed. A later source may be
    // given the same address, which is why loaded() clears the entry first.
    QHash<const void*, int> finished;
    // The `doneLoading` a source had at each of its notifications.
    std::vector<bool> doneAtNotification;
    // The source whose state is recorded in doneAtNotification. It is followed only while that
    // source is the one posting.
    const MultiProject* watched = nullptr;
    ObserverToken observer;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        registerProjectType();
        // The handler has to run while the notification is being posted: it reads doneLoading at
        // that moment, and a later call could see the state of the next step.
        observer = NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(NotificationName::multiProjectFinishedLoading), nullptr,
            NotificationCenter::Delivery::PostingThread, [this](const Notification& notification) {
                ++finished[notification.object];
                if (notification.object == watched)
                    doneAtNotification.push_back(watched->doneLoading());
            });
    }
    // The handler captures the fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { NotificationCenter::defaultCenter().removeObserver(observer); }

    QString path(const QString& name) const { return folder.filePath(name); }

    // A saved project: the row "Reds attack" with the events "Reds goal" and "Shot", the variables Team = Reds and
    // Half with an empty value, and a second timeline file "a-extra" (sorted first; "timeline" stays current). The
    // document stays open, as in its own window.
    std::shared_ptr<ProjectDocument> savedProject(const QString& package)
    {
        auto document = std::make_shared<ProjectDocument>();
        // The name is set before the save because it decides the file the timeline is written to,
        // timeline.json, which is read again below.
        document->setCurrentTimeline(QStringLiteral("timeline"));
        const auto row = document->timeline()->addRow(QStringLiteral("Reds attack"), Qt::red, false);
        auto highlight = row->addHighlight(std::make_shared<Highlight>(row, 10, 14), { .quiet = true, .plain = true });
        highlight->addEvent(QStringLiteral("Reds goal"));
        highlight->addEvent(QStringLiteral("Shot"));
        // Three kinds of value for a load that takes variables: Team is stored, the empty Half
        // removes an entry already there, and Coach, having no value at all, adds none.
        document->setVariables({ std::make_shared<HighlightVariable>(QStringLiteral("Team"), QStringLiteral("Reds")),
            std::make_shared<HighlightVariable>(QStringLiteral("Half"), QString()),
            std::make_shared<HighlightVariable>(QStringLiteral("Coach"), std::nullopt) });
        // The save returns an optional error, so having no value means success.
        EXPECT_FALSE(saveAs(*document, package).has_value());
        // An extra timeline with one row of its own.
        QJsonObject extra = readJson(package + QStringLiteral("/timeline.json"));
        // The second timeline is put into the package after the save, without the open document
        // taking part. It is found because the file is there.
        QFile file(package + QStringLiteral("/a-extra.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QJsonDocument json(extra);
        // Only the row's name is exchanged, so the two timelines are alike except for the text by
        // which rowNames tells them apart. The data is flushed when the file object is destroyed
        // on return.
        file.write(json.toJson().replace("Reds attack", "Extra row"));
        return document;
    }

    // Makes a source, loads it and waits for the end. A load that runs past the limit is reported
    // as a failure, and the source is returned all the same. Success here says only that loading
    // has ended; a package that was not found ends too.
    std::shared_ptr<MultiProject> loaded(const QString& package, std::optional<QString> besideFolder,
        bool takeVariables, QHash<QString, QString> variables = {})
    {
        auto source = std::make_shared<MultiProject>(package);
        source->setLocalUrl(std::move(besideFolder));
        // The values go in before the load, so that a load taking the project's variables has a
        // table to merge them into.
        for (auto it = variables.begin(); it != variables.end(); ++it)
            source->setReplacementValue(it.key(), it.value());
        // Set before the reload, so that the notification of this first load is recorded too.
        watched = source.get();
        // A count left by an earlier source at the same address starts again.
        finished.remove(source.get());
        source->reload(takeVariables);
        EXPECT_FALSE(source->doneLoading()) << "the load returns before it has run";
        EXPECT_TRUE(waitUntil([&] { return source->doneLoading(); }, 60000));
        return source;
    }

    // Gives an empty list when no timeline is loaded, so a caller sees a mismatch instead of a
    // crash.
    static QStringList rowNames(const MultiProject& source)
    {
        QStringList names;
        if (const auto timeline = source.loadedTimeline())
            for (const auto& row : timeline->storedRows())
                names << row->name();
        return names;
    }
};

} // namespace

TEST(MultiProjectEntries, AUsableLocalUrlMakesASourceWithItsVariablesAndSwitch)
{
    const QString package = QStringLiteral("/data/Match.Qorlproject");
    // The defaults describe a plain entry: switched on and without variables. A case states them
    // only where it expects something else.
    struct Case {
        const char* what;
        QJsonObject entry;
        bool made;
        bool enabled = true;
        QHash<QString, QString> variables = {};
    };
    const std::vector<Case> cases {
        { "no url", QJsonObject { { "isEnabled", true } }, false },
        { "url not a string", entry(7), false },
        { "url not parseable", entry("file:///a b%zz"), false },
        { "url of another scheme", entry("https://example.com/Match.Qorlproject"), false },
        { "url without scheme", entry("Match.Qorlproject"), false },
        { "plain entry", entry(fileUrl(package)), true },
        { "isEnabled false", QJsonObject { { "url", fileUrl(package) }, { "isEnabled", false } }, true, false },
        { "isEnabled not a Bool", QJsonObject { { "url", fileUrl(package) }, { "isEnabled", "no" } }, true, true },
        { "variables of strings",
            QJsonObject { { "url", fileUrl(package) }, { "variables", QJsonObject { { "Team", "Reds" } } } }, true,
            true, { { "Team", "Reds" } } },
        { "variables with a number",
            QJsonObject {
                { "url", fileUrl(package) }, { "variables", QJsonObject { { "Team", "Reds" }, { "Half", 1 } } } },
            true },
        { "variables not an object",
            QJsonObject { { "url", fileUrl(package) }, { "variables", QJsonArray { "Reds" } } }, true },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        // The report's own path is passed, and its folder becomes the second place to look for the
        // package: /reports/Season.qmpr gives /reports.
        const auto source = MultiProject::fromEntry(one.entry, QStringLiteral("/reports/Season.qmpr"));
        // Asserted, because a source that was wrongly made or wrongly refused leaves nothing
        // sensible to compare below.
        ASSERT_EQ(source != nullptr, one.made);
        if (!source)
            continue;
        EXPECT_EQ(source->url(), package);
        EXPECT_EQ(source->isEnabled(), one.enabled);
        // One value that is no text drops the whole table: with Half = 1 beside it, Team is
        // missing as well. The entry still makes a source.
        EXPECT_EQ(source->variables(), one.variables);
        EXPECT_EQ(source->localUrl(), std::optional<QString>(QStringLiteral("/reports")));
        // Making a source starts no load and does not look for the package, so both flags are
        // still false.
        EXPECT_FALSE(source->projectExists());
        EXPECT_FALSE(source->doneLoading());
    }
    // Without a report path there is no folder to fall back on.
    EXPECT_EQ(MultiProject::fromEntry(entry(fileUrl(package)), std::nullopt)->localUrl(), std::nullopt);
}

TEST(MultiProjectPlaceholders, NamesOfTheProjectsValuesMeetUnderTheVariablesName)
{
    Wrapped wrapped(QStringLiteral("Reds attack"), { QStringLiteral("Reds goal") });
    // The source is never loaded; its table comes from the entry alone, and that is enough for the
    // names.
    auto source = MultiProject::fromEntry(
        QJsonObject { { "url", fileUrl("/p/Match.Qorlproject") }, { "variables", QJsonObject { { "Team", "Reds" } } } },
        std::nullopt);
    // wrap returns the general type. The cast relies on the wrapper being a MultiProjectHighlight,
    // which the kind checked next confirms.
    auto clip = std::static_pointer_cast<MultiProjectHighlight>(source->wrap(wrapped.highlight));
    EXPECT_EQ(clip->highlightKind(), HighlightProtocol::Kind::multiProjectHighlight);
    // With Team = Reds the text "Reds attack" reads "[Team] attack". The numbered name and the
    // row's name keep the project's own words.
    EXPECT_EQ(clip->name(), QStringLiteral("[Team] attack"));
    EXPECT_EQ(clip->numberedName(), QStringLiteral("1. Reds attack"));
    EXPECT_EQ(clip->rowName(), QStringLiteral("Reds attack"));

    ASSERT_EQ(clip->allEvents().size(), 1u);
    const auto& event = *clip->allEvents().front();
    EXPECT_EQ(event.eventName(), QStringLiteral("[Team] goal"));
    // An event answers to its placeholder form and to its plain name. The brackets belong to the
    // form, so "Team goal" does not match.
    EXPECT_TRUE(event.hasName(QStringLiteral("[Team] goal")));
    EXPECT_TRUE(event.hasName(QStringLiteral("Reds goal")));
    EXPECT_FALSE(event.hasName(QStringLiteral("[Team] shot")));
    EXPECT_FALSE(event.hasName(QStringLiteral("Team goal")));

    // Edits go to the wrapped highlight; an event added through the wrapper is wrapped as well.
    clip->editComment(QStringLiteral("late"));
    EXPECT_EQ(wrapped.highlight->comment(), std::optional<QString>(QStringLiteral("late")));
    // The event is stored under its plain name and gets its placeholder form only when read
    // through the wrapper.
    clip->addClipEvent(QStringLiteral("Reds corner"));
    ASSERT_EQ(clip->allEvents().size(), 2u);
    EXPECT_EQ(clip->allEvents().back()->eventName(), QStringLiteral("[Team] corner"));
    // Without a project behind the row, the layouts are an empty set.
    ASSERT_NE(clip->angleLayouts(), nullptr);

    // The wrapper gone, an event keeps its plain name.
    const auto kept = clip->events().front();
    // The weak pointer shows that nobody else holds the wrapper, the event included. Were the
    // event to own it, the check for expiry would fail and the fallback to the plain name would
    // not be reached.
    std::weak_ptr<MultiProjectHighlight> weak = clip;
    source.reset();
    clip.reset();
    ASSERT_TRUE(weak.expired());
    EXPECT_EQ(kept->eventName(), QStringLiteral("Reds goal"));
}

TEST(MultiProjectPlaceholders, AnEmptyValueInTheTableLeavesNamesAsTheyAre)
{
    Wrapped wrapped(QStringLiteral("Reds attack"), { QStringLiteral("Reds goal") });
    // An empty text is found at every position of a name, so Half must be passed over while Team
    // is still replaced.
    const auto source
        = MultiProject::fromEntry(QJsonObject { { "url", fileUrl("/p/Match.Qorlproject") },
                                      { "variables", QJsonObject { { "Half", "" }, { "Team", "Reds" } } } },
            std::nullopt);
    const auto clip = source->wrap(wrapped.highlight);
    EXPECT_EQ(clip->name(), QStringLiteral("[Team] attack"));
    EXPECT_EQ(clip->allEvents().front()->eventName(), QStringLiteral("[Team] goal"));
}

TEST(MultiProjectPlaceholders, SetReplacementValueSaysWhetherTheTableChanged)
{
    // One source runs through all the steps, so each starts from the table the step before it
    // left.
    MultiProject source(QStringLiteral("/p/Match.Qorlproject"));
    struct Step {
        const char* what;
        QString name;
        std::optional<QString> value;
        bool changed;
    };
    // An empty value means removal, which is a change only when the name was stored. The order
    // matters: the first two steps need Team to be unknown, the last needs it to hold Blues.
    const std::vector<Step> steps {
        { "empty for an unknown name", "Team", QString(), false },
        { "absent for an unknown name", "Team", std::nullopt, false },
        { "a new value", "Team", QString("Reds"), true },
        { "the stored value", "Team", QString("Reds"), false },
        { "another value", "Team", QString("Blues"), true },
        { "empty for a stored name", "Team", QString(), true },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(source.setReplacementValue(step.name, step.value), step.changed);
    }
    EXPECT_TRUE(source.variables().isEmpty());
}

TEST_F(MultiProjectLoad, APackageIsReadWhereItIsElseBesideTheReportElseTheSourceEndsMissing)
{
    const QString reportFolder = path("reports");
    QDir().mkpath(reportFolder);
    // The damaged package is an empty folder in both places, so there is something at each path
    // but nothing to read.
    QDir().mkpath(path("damaged.Qorlproject"));
    QDir().mkpath(reportFolder + "/damaged.Qorlproject");
    // Saved beside the report only; nothing exists at the path the source is given. The document
    // is released at once, so just the package on disk remains.
    savedProject(reportFolder + "/moved.Qorlproject").reset();
    // Settings that are empty, or no property list, beside a timeline that reads.
    const auto damagedSettings = [&](const QString& name, const QByteArray& settings) {
        const QString package = path(name);
        savedProject(package).reset();
        // Truncating matters for the empty case: writing no bytes would otherwise leave the saved
        // settings in place.
        QFile file(package + "/project.plist");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(settings);
    };
    damagedSettings("empty.Qorlproject", QByteArray());
    damagedSettings("garbled.Qorlproject", "<plist><dict><key>");
    // Answers any alert with the first button and counts it, so an unexpected question shows up in
    // the count at the end and does not block the test.
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });

    // The field readFrom is the url the source has after its load, and exists also says whether a
    // document is expected.
    struct Case {
        const char* what;
        QString url;
        bool exists;
        QString readFrom;
    };
    // Only a successful read beside the report changes the url. When both places fail the source
    // keeps the path it was given, so the entry still points to where the project was.
    const std::vector<Case> cases {
        { "moved beside the report", path("moved.Qorlproject"), true, reportFolder + "/moved.Qorlproject" },
        { "in neither place", path("gone.Qorlproject"), false, path("gone.Qorlproject") },
        { "damaged in both places", path("damaged.Qorlproject"), false, path("damaged.Qorlproject") },
        { "empty settings", path("empty.Qorlproject"), false, path("empty.Qorlproject") },
        { "settings that do not parse", path("garbled.Qorlproject"), false, path("garbled.Qorlproject") },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        const auto source = loaded(one.url, reportFolder, false);
        EXPECT_EQ(source->projectExists(), one.exists);
        EXPECT_EQ(source->document() != nullptr, one.exists);
        EXPECT_EQ(source->url(), one.readFrom);
        // Leaves time for a second notification to arrive. A load that fails must end with exactly
        // one, like a load that succeeds.
        spinEventLoop(50);
        EXPECT_EQ(finished.value(source.get()), 1);
    }
    EXPECT_EQ(alerts.shown, 0) << alerts.texts.join('\n').toStdString();
}

TEST_F(MultiProjectLoad, ALoadTakesTheProjectsVariablesAndCurrentTimelineAndCountsInPlaceholderForm)
{
    const QString package = path("Match.Qorlproject");
    savedProject(package).reset();

    // Half has a value that the project empties, and Opponent is a name the project does not have,
    // so a merge and a replacement of the table give different results.
    const QHash<QString, QString> before { { "Half", "1st" }, { "Opponent", "Blues" } };
    const auto taking = loaded(package, std::nullopt, true, before);
    ASSERT_TRUE(taking->projectExists());
    // Team taken, Half removed by its empty value, Opponent (unknown to the project) kept, Coach (no value) absent.
    EXPECT_EQ(taking->variables(), (QHash<QString, QString> { { "Team", "Reds" }, { "Opponent", "Blues" } }));
    // The name a-extra sorts first, so this shows that the project's stored choice is followed and
    // not the order of the files.
    EXPECT_EQ(taking->currentTimeline(), QStringLiteral("timeline"));
    EXPECT_EQ(rowNames(*taking), QStringList { "Reds attack" });

    // The same package loaded without taking variables leaves the table untouched, Half included.
    const auto keeping = loaded(package, std::nullopt, false, before);
    EXPECT_EQ(keeping->variables(), before);

    // The report's data source counts the loaded project's rows under their placeholder names.
    const auto snapshot = ReportTimeline::withProjects({ taking })->snapshot();
    // Only the current timeline is counted. The package holds two timelines with one highlight
    // each, and one highlight arrives.
    ASSERT_EQ(snapshot->allHighlights().size(), 1u);
    EXPECT_EQ(snapshot->allHighlights().front()->name, QStringLiteral("[Team] attack"));
    EXPECT_EQ(snapshot->highlightsWithEvent(QStringLiteral("[Team] goal")).size(), 1u);
}

TEST_F(MultiProjectLoad, SetCurrentTimelineAnswersAtOnceForTheCurrentNameAndFalseForAnUnknownOne)
{
    const QString package = path("Match.Qorlproject");
    savedProject(package).reset();
    const auto source = loaded(package, std::nullopt, false);

    // The optional tells three states apart: no answer yet, yes and no. It is emptied before each
    // request so that an old answer cannot count as the new one.
    std::optional<bool> answer;
    source->setCurrentTimeline(QStringLiteral("timeline"), [&](bool ok) { answer = ok; });
    EXPECT_EQ(answer, std::optional<bool>(true)) << "no background work for the current name";

    answer.reset();
    // An unknown name is answered later and not within the call, and the current timeline stays as
    // it was.
    source->setCurrentTimeline(QStringLiteral("nowhere"), [&](bool ok) { answer = ok; });
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_EQ(source->currentTimeline(), QStringLiteral("timeline"));

    answer.reset();
    source->setCurrentTimeline(QStringLiteral("a-extra"), [&](bool ok) { answer = ok; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 60000));
    EXPECT_TRUE(*answer);
    EXPECT_EQ(source->currentTimeline(), QStringLiteral("a-extra"));
    // The name alone could change without a read; the row proves that the other file was loaded.
    EXPECT_EQ(rowNames(*source), QStringList { "Extra row" });

    // This source has not been loaded, so even the name the package really uses is answered with
    // false.
    const auto shared = std::make_shared<MultiProject>(package);
    answer.reset();
    shared->setCurrentTimeline(QStringLiteral("timeline"), [&](bool ok) { answer = ok; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer) << "a project that is not loaded has no timelines";
}

TEST_F(MultiProjectLoad, SavingTheSameProjectInItsOwnWindowReloadsTheRememberedTimeline)
{
    const QString package = path("Match.Qorlproject");
    // This document is kept open and plays the part of the project's own window, apart from the
    // copy the source reads.
    const auto window = savedProject(package);
    const auto source = loaded(package, std::nullopt, false);
    ASSERT_EQ(finished.value(source.get()), 1);

    // The project's own copy saved: nothing happens.
    auto* copy = dynamic_cast<ProjectDocument*>(
        source->loadedTimeline()->storedRows().front()->highlights().front()->document()->hostObject());
    // The pointer is needed below, and it must be another document than the window's, or the two
    // saves could not be told apart.
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, window.get());
    // Edits through the wrapper first, so the save below has a real change to write.
    source->wrap(copy->timeline()->storedRows().front()->highlights().front())->editComment(QStringLiteral("x"));
    EXPECT_FALSE(save(*copy).has_value());
    // A reload would have begun and been counted by now. Without this rule a save of the report's
    // own copy would make the source read its own change again.
    spinEventLoop(50);
    EXPECT_EQ(finished.value(source.get()), 1);

    // Saved in its own window with a new row: marked loading, read again, loaded.
    window->timeline()->addRow(QStringLiteral("Blues attack"), Qt::blue, false);
    EXPECT_FALSE(save(*window).has_value());
    // The count goes from 1 to 3: one notification when the source is marked as loading, one when
    // the new read has ended.
    ASSERT_TRUE(waitUntil([&] { return finished.value(source.get()) == 3; }, 60000));
    // The first entry comes from the load at the start, the other two from the reload. Observers
    // can thus show the loading state in between.
    EXPECT_EQ(doneAtNotification, (std::vector<bool> { true, false, true }));
    EXPECT_TRUE(source->doneLoading());
    EXPECT_EQ(source->currentTimeline(), QStringLiteral("timeline"));
    // The second row exists only in the window's document and on disk, so seeing it here means the
    // package was read again.
    EXPECT_EQ(rowNames(*source), (QStringList { "Reds attack", "Blues attack" }));
}

TEST_F(MultiProjectLoad, AProjectReadForAReportOpensNoWindowAndStartsNoAutosave)
{
    const QString package = path("Match.Qorlproject");
    // The window's document is released before the load, so the checks below concern the report's
    // copy alone.
    savedProject(package).reset();
    const auto source = loaded(package, std::nullopt, false);
    const auto highlight = source->loadedTimeline()->storedRows().front()->highlights().front();
    auto* copy = dynamic_cast<ProjectDocument*>(highlight->document()->hostObject());
    ASSERT_NE(copy, nullptr);
    // The flag marks the copy as read for another document. No window, no sheet and no entry in
    // the document controller follow from the load, so opening the same project for itself would
    // not find this copy.
    EXPECT_TRUE(copy->isLoadingForExternalUse());
    EXPECT_TRUE(copy->windowControllers().empty());
    EXPECT_EQ(copy->windowForSheet(), nullptr);
    EXPECT_TRUE(DocumentController::shared().documentForUrl(package) == nullptr);

    // An edit through the report's wrapper changes the copy without scheduling a write.
    source->wrap(highlight)->editComment(QStringLiteral("seen in the report"));
    // The edit counts as a change, yet no write of the package is planned. The change stays in
    // memory until someone saves the copy.
    EXPECT_TRUE(copy->isDocumentEdited());
    EXPECT_FALSE(copy->isAutosaveScheduled());
}

TEST_F(MultiProjectLoad, AProjectReadForAReportHasItsVideosOpenedWithoutAQuestionOrACheck)
{
    const QString video = MediaFixtures::indexedMp4();
    ASSERT_FALSE(video.isEmpty());
    // Builds one video entry as the settings store it, a file name with its start in the timeline.
    const auto file = [](const QString& name, double start) {
        return QVariantMap { { "filename", name }, { "start", start } };
    };
    // The two forms in which a project's settings can list its videos. The field form serves as
    // the settings key and as the package's name, so each case has a package of its own.
    struct Case {
        const char* form;
        QVariant stored;
    };
    // The angles form groups entries with start times under a title; the videos form is a plain
    // list of names. Both name the same three files and must lead to the same result.
    const std::vector<Case> cases {
        { "angles", QVariantList { QVariantMap { { "uuid", "6F1C3C0B-8C57-4E0E-9D4C-2B4C3F0A9E11" },
                        { "title", "Stand" },
                        { "videos", QVariantList { file("one.mp4", 0), file("back.mp4", 2), file("gone.mp4", 4) } } } } },
        { "videos", QStringList { "one.mp4", "back.mp4", "gone.mp4" } },
    };
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    for (const Case& one : cases) {
        SCOPED_TRACE(one.form);
        const QString package = path(QStringLiteral("%1.Qorlproject").arg(one.form));
        savedProject(package).reset();
        // One file in place, one in the "deleted" folder (moved back by the read), one in neither.
        ASSERT_TRUE(QDir().mkpath(package + "/videos/deleted"));
        ASSERT_TRUE(QFile::copy(video, package + "/videos/one.mp4"));
        ASSERT_TRUE(QFile::copy(video, package + "/videos/deleted/back.mp4"));
        // The saved settings are read, extended by one key and written back, so the rest of the
        // project stays valid.
        QVariantMap settings = PropertyList::readFile(package + "/project.plist")->toMap();
        settings.insert(one.form, one.stored);
        ASSERT_EQ(PropertyList::writeFile(package + "/project.plist", settings), std::nullopt);

        const auto source = loaded(package, std::nullopt, false);
        ASSERT_TRUE(source->projectExists());
        const auto angles = source->document()->angles();
        // The plain list has no angles of its own and still ends in a single one, as the first
        // form does.
        ASSERT_EQ(angles->items.size(), 1u);
        const auto& videos = angles->items.front()->videos();
        // Two of the three files are opened. The one found nowhere is left out of the list and
        // shows only in the count of missing files below.
        ASSERT_EQ(videos.size(), 2u);
        EXPECT_EQ(videos[0]->url, package + "/videos/one.mp4");
        EXPECT_NEAR(videos[0]->originalDuration, 2, 0.1);
        // The url points into the videos folder and not into "deleted", and the file is really
        // there: the read moved it, it did not merely refer to it.
        EXPECT_EQ(videos[1]->url, package + "/videos/back.mp4");
        EXPECT_TRUE(videos[1]->asset);
        EXPECT_TRUE(QFileInfo::exists(package + "/videos/back.mp4"));
        auto* copy = dynamic_cast<ProjectDocument*>(
            source->loadedTimeline()->storedRows().front()->highlights().front()->document()->hostObject());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->projectAngles().missingFilesCount(), 1);
        // No file check: a check of these files would find them sound and say so.
        spinEventLoop(300);
        for (const auto& opened : videos)
            EXPECT_FALSE(opened->videoSuccessfullyChecked.has_value()) << opened->fileName().toStdString();
    }
    EXPECT_EQ(alerts.shown, 0) << alerts.texts.join('\n').toStdString();
}

TEST_F(MultiProjectLoad, ALoadOvertakenByAnotherOrByACloseIsNotTaken)
{
    const QString package = path("Match.Qorlproject");
    savedProject(package).reset();
    // Built by hand and not with loaded(), which would wait for the first load to end and leave
    // nothing to overtake.
    auto source = std::make_shared<MultiProject>(package);
    watched = source.get();
    // Two loads back to back: the second begins while the first is still pending, and only the
    // second may hand over its result.
    source->loadDocument(false);
    source->loadDocument(false);
    // Until every stage of both reads has run (workers and main thread take turns), the overtaken one included.
    const auto settle = [] {
        // A single turn would not do, because a step on the main thread may put new work into the
        // pool and the reverse. Twenty turns of 50 ms give a late result at least a second to show
        // itself.
        for (int turn = 0; turn < 20; ++turn) {
            waitForThreadPool();
            spinEventLoop(50);
        }
    };
    ASSERT_TRUE(waitUntil([&] { return source->doneLoading(); }, 60000));
    settle();
    // The overtaken load posts nothing either, so observers hear of one load and not of two.
    EXPECT_EQ(finished.value(source.get()), 1);
    ASSERT_NE(source->document(), nullptr);

    auto closed = std::make_shared<MultiProject>(package);
    closed->loadDocument(false);
    // Closed before the load could deliver. The late result must be thrown away, or the source
    // would hold a document again after its close.
    closed->closeDocument();
    settle();
    // A load that was cancelled does not count as done, so the flag stays false.
    EXPECT_FALSE(closed->doneLoading());
    EXPECT_EQ(closed->document(), nullptr);
}

// The report window's project list fills a project's row again at each of its loads: the timeline rows stay (with
// their selection) while the list is the same, the current one marked, and are made again when the list changed.
// Loads that end within a frame are shown together at its end, none left out.
TEST_F(MultiProjectLoad, TheProjectListRefillsARowInPlaceUntilItsTimelinesChange)
{
    const QString package = path("Match.Qorlproject");
    const QString second = path("Second.Qorlproject");
    savedProject(package).reset();
    savedProject(second).reset();
    const auto source = loaded(package, std::nullopt, false);
    const auto other = loaded(second, std::nullopt, false);
    MultiProjectReportDocument document;
    document.appendProject(source);
    document.appendProject(other);
    MultiProjectReportsMenuViewController list;
    list.setDocument(&document);
    QTreeWidget* outline = list.outlineView();
    ASSERT_EQ(outline->topLevelItemCount(), 2);
    // The item pointers are kept on purpose: comparing them later tells whether a row was filled
    // again or replaced by a new one.
    QTreeWidgetItem* projectRow = outline->topLevelItem(0);
    QTreeWidgetItem* otherRow = outline->topLevelItem(1);
    ASSERT_EQ(projectRow->childCount(), 2);
    QTreeWidgetItem* extra = projectRow->child(0);
    QTreeWidgetItem* current = projectRow->child(1);
    EXPECT_EQ(extra->text(0), QStringLiteral("a-extra"));
    EXPECT_EQ(current->text(0), QStringLiteral("timeline"));
    // Copies of an icon share their cache key, so the key of the marked row serves to recognise
    // the mark on another row without looking at pixels.
    const qint64 marked = current->icon(0).cacheKey();
    EXPECT_NE(extra->icon(0).cacheKey(), marked);
    // The selected row is not the current one yet. It must stay selected when the mark moves to
    // it.
    extra->setSelected(true);

    std::optional<bool> switched;
    source->setCurrentTimeline(QStringLiteral("a-extra"), [&](bool ok) { switched = ok; });
    ASSERT_TRUE(waitUntil([&] { return switched.has_value(); }, 60000));
    ASSERT_TRUE(*switched);
    list.reloadItem(source.get());
    // The row is refilled some time after the call to reloadItem, so the test waits for the icon
    // instead of checking at once.
    ASSERT_TRUE(waitUntil([&] { return extra->icon(0).cacheKey() == marked; })) << "the mark moves";
    ASSERT_EQ(projectRow->childCount(), 2);
    ASSERT_EQ(projectRow->child(0), extra) << "the same timelines: the same rows";
    EXPECT_TRUE(extra->isSelected());
    EXPECT_NE(current->icon(0).cacheKey(), marked);

    // Two rows changed one right after the other: both are shown.
    const qint64 shown = projectRow->icon(0).cacheKey();
    // Both rows start with the same icon, so the one key can be used for both in the comparison
    // below.
    EXPECT_EQ(otherRow->icon(0).cacheKey(), shown);
    source->setEnabled(false);
    other->setEnabled(false);
    // The two calls follow each other with no event handling in between, so the second request
    // comes while the first is still waiting. It must be added to it and not take its place.
    list.reloadItem(source.get());
    list.reloadItem(other.get());
    EXPECT_TRUE(waitUntil([&] {
        return projectRow->icon(0).cacheKey() != shown && otherRow->icon(0).cacheKey() != shown;
    })) << "hidden: both rows say so";

    // Another timeline file and a load: the rows are made again.
    ASSERT_TRUE(QFile::copy(package + QStringLiteral("/timeline.json"), package + QStringLiteral("/b-more.json")));
    source->reload(false);
    // The order of the conditions matters: the document is asked for its files only once the load
    // is done. Three files show that the new one was seen.
    ASSERT_TRUE(waitUntil([&] { return source->doneLoading() && source->document()->timelineFiles().size() == 3; },
        60000));
    list.reloadItem(source.get());
    // From here on the earlier pointers to the timeline rows may be stale, so the names are read
    // from the project's row afresh.
    ASSERT_TRUE(waitUntil([&] { return projectRow->childCount() == 3; }));
    QStringList names;
    for (int index = 0; index < projectRow->childCount(); ++index)
        names << projectRow->child(index)->text(0);
    EXPECT_EQ(names, QStringList({ "a-extra", "b-more", "timeline" }));
    // The list lets go of the document before it is closed, as it was given only the address of
    // this local object.
    list.setDocument(nullptr);
    document.close();
}

// The inspector is shown again at every load of the report's projects: what it shows follows the project, and
// controls whose content did not change are not filled again (the timeline pop-up keeps its items and list).
TEST_F(MultiProjectLoad, TheInspectorShownAgainSetsOnlyWhatChanged)
{
    const QString package = path("Match.Qorlproject");
    savedProject(package).reset();
    const auto source = loaded(package, std::nullopt, false);
    MultiProjectReportsInspectorViewController inspector;
    QComboBox* timelines = inspector.activateTimelineButton();
    inspector.showProject(source);
    ASSERT_EQ(timelines->count(), 2);
    EXPECT_EQ(timelines->currentText(), QStringLiteral("timeline"));
    EXPECT_EQ(inspector.projectLocation()->text(), package);
    // The box shows whether the source is switched on, which is the default for a new one.
    EXPECT_EQ(inspector.useThisProjectButton()->checkState(), Qt::Checked);
    EXPECT_TRUE(timelines->isEnabled());

    // Filling the pop-up again would first empty it, which its model reports as a reset or as
    // removed rows. Both are counted, and the count starts after the first filling.
    int resets = 0;
    QObject::connect(timelines->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(timelines->model(), &QAbstractItemModel::rowsRemoved, [&] { ++resets; });
    std::optional<bool> switched;
    source->setCurrentTimeline(QStringLiteral("a-extra"), [&](bool ok) { switched = ok; });
    ASSERT_TRUE(waitUntil([&] { return switched.has_value(); }, 60000));
    source->setEnabled(false);
    // The same project is shown a second time, now with another current timeline and switched off.
    // Only the selection and the box have to change.
    inspector.showProject(source);
    EXPECT_EQ(resets, 0) << "the same timelines: the pop-up is not filled again";
    EXPECT_EQ(timelines->currentText(), QStringLiteral("a-extra"));
    EXPECT_EQ(inspector.useThisProjectButton()->checkState(), Qt::Unchecked);

    // Without a project the inspector is emptied and its controls disabled, so nothing of the last
    // project remains to be edited.
    inspector.showProject(nullptr);
    EXPECT_EQ(timelines->count(), 0);
    EXPECT_TRUE(inspector.projectLocation()->text().isEmpty());
    EXPECT_FALSE(timelines->isEnabled());
    EXPECT_FALSE(inspector.useThisProjectButton()->isEnabled());
    EXPECT_EQ(inspector.useThisProjectButton()->checkState(), Qt::Unchecked);
}
