#include "cloud/HeskDownloadRow.h"
#include "cloud/HeskProject.h"
#include "cloud/ui/HeskDownloadProjectViewController.h"
#include "cloud/ui/HeskDownloadProjectWindowController.h"
#include "cloud/ui/SkinnedHeskWindows.h"
#include "tests/cloud/HeskUploadTestSupport.h"
#include "tests/common/AlertAnswerer.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

using Hesk = PreferenceIdentifier::Hesk;

QJsonObject project(
    const QString& id, const QString& name, const QString& owner = QStringLiteral("Lee Park"), double created = 1.7e12)
{
    const QStringList names = owner.split(' ');
    return QJsonObject { { "_id", id }, { "name", name },
        { "owner", QJsonObject { { "firstName", names.value(0) }, { "lastName", names.value(1) } } },
        { "log", QJsonObject { { "createdOn", created }, { "changedOn", created } } } };
}

QJsonObject organisation(const QString& id, const QString& name, QJsonArray projects, bool analyser = true)
{
    return QJsonObject { { "_id", id }, { "name", name }, { "analyser", analyser }, { "download", true },
        { "projects", projects } };
}

void logIn(const QJsonArray& organisations)
{
    QJsonObject person = heskPerson();
    person["organisations"] = organisations;
    HeskApi::shared().handleLoginReply(QJsonObject { { "token", "secret-token" }, { "object", person } });
}

class HeskDownloadBrowserTest : public HeskTest {
protected:
    void SetUp() override
    {
        HeskTest::SetUp();
        ExportRowDisplay::setShared(&display);
        for (const char* key : { Hesk::HeskDefaultOrganisationId, Hesk::HeskDownloadLocation })
            Preferences::remove(QString::fromLatin1(key));
        HeskWindows::install(std::make_unique<SkinnedHeskWindows>());
    }
    void TearDown() override
    {
        HeskWindows::install(nullptr);
        for (const auto& row : display.rows())
            row->cancel();
        EXPECT_TRUE(waitUntil([] { return HeskApi::shared().serialDownloadGroup().count() == 0; }));
        ExportRowDisplay::setShared(nullptr);
        for (const char* key : { Hesk::HeskDefaultOrganisationId, Hesk::HeskDownloadLocation })
            Preferences::remove(QString::fromLatin1(key));
        HeskTest::TearDown();
    }

    // The browser as the client shows it; none when it did not open.
    HeskDownloadProjectViewController* open()
    {
        auto* windows = static_cast<SkinnedHeskWindows*>(HeskWindows::shared());
        windows->showDownloadProjectWindow();
        spinEventLoop(50);
        HeskDownloadProjectWindowController* controller = windows->downloadProjectWindowController();
        if (!controller || !controller->window() || !controller->window()->isVisible())
            return nullptr;
        return controller->downloadViewController();
    }

    static QStringList names(const HeskDownloadProjectViewController& browser)
    {
        QStringList result;
        for (int row = 0; row < browser.projects()->rowCount(); ++row)
            result.append(browser.projects()->item(row, 1)->text());
        return result;
    }

    static void mark(HeskDownloadProjectViewController& browser, const QString& name)
    {
        for (int row = 0; row < browser.projects()->rowCount(); ++row)
            if (browser.projects()->item(row, 1)->text() == name)
                browser.projects()->item(row, 0)->setCheckState(Qt::Checked);
    }

    RecordingRowDisplay display;
};

} // namespace

TEST_F(HeskDownloadBrowserTest, WithoutAnOrganisationThatAllowsDownloadsTheWarningShowsAndNoWindow)
{
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    logIn({ organisation("org/3", "Rowing", { project("p/1", "Final") }, false) });
    EXPECT_FALSE(open());
    ASSERT_EQ(alerts.shown, 1);
    EXPECT_EQ(alerts.texts[0], "You have no available organisations in Hestavel to download projects from!");
}

TEST_F(HeskDownloadBrowserTest, OrganisationsAreListedOncePerNumberAndTheDefaultIsPreselected)
{
    logIn({ organisation("org/12", "Rowing", { project("p/1", "Zeta"), project("p/2", "Alpha") }),
        organisation("org/12", "Sailing", { project("p/3", "Other") }),
        organisation("org", "Archery", { project("p/4", "Hidden") }),
        organisation("org/20", "Tennis", { project("p/5", "Serve") }) });

    const std::pair<const char*, const char*> defaults[]
        = { { "", "Archery" }, { "12", "Rowing" }, { "12a", "Archery" }, { "99", "Archery" } };
    for (const auto& [stored, selected] : defaults) {
        SCOPED_TRACE(stored);
        Preferences::set(QString::fromLatin1(Hesk::HeskDefaultOrganisationId), QString::fromLatin1(stored));
        HeskDownloadProjectViewController* browser = open();
        ASSERT_TRUE(browser);
        QStringList listed;
        for (int index = 0; index < browser->organisationsPopUp()->count(); ++index)
            listed.append(browser->organisationsPopUp()->itemText(index));
        EXPECT_EQ(listed, QStringList({ "Archery", "Rowing", "Tennis" }));
        EXPECT_EQ(browser->organisationsPopUp()->currentText(), selected);
        EXPECT_EQ(browser->email()->text(), "ada@example.test");
        if (QString::fromLatin1(selected) == "Rowing")
            EXPECT_EQ(names(*browser), QStringList({ "Alpha", "Zeta" }));
        else
            EXPECT_EQ(browser->projects()->rowCount(), 0) << "number 0 lists nothing";
        browser->cancelButton()->click();
        spinEventLoop(20);
    }
}

TEST_F(HeskDownloadBrowserTest, SearchSortAndMarksWorkOnAllProjectsOfTheOrganisation)
{
    logIn({ organisation("org/12", "Rowing",
                { project("p/1", "Annual review", "Lee Park", 3e12), project("p/2", "Cup final", "Joanna Berg", 1e12),
                    project("p/3", "Derby", "Sam Hill", 2e12), project("p/4", "Banner test", "Sam Hill", 4e12) }),
        organisation("org/20", "Tennis", { project("p/5", "Serve"), project("p/6", "Ace") }) });
    const QString location = QDir::tempPath();
    Preferences::set(QString::fromLatin1(Hesk::HeskDefaultOrganisationId), "12");
    HeskDownloadProjectViewController* browser = open();
    ASSERT_TRUE(browser);

    browser->searchProjects()->setText("ANN");
    EXPECT_EQ(names(*browser), QStringList({ "Annual review", "Banner test", "Cup final" })) << "name or owner";
    browser->searchProjects()->setText("ann ");
    EXPECT_EQ(names(*browser), QStringList()) << "the search text is not trimmed";

    browser->searchProjects()->clear();
    browser->projects()->horizontalHeader()->setSortIndicator(2, Qt::DescendingOrder);
    EXPECT_EQ(names(*browser), QStringList({ "Banner test", "Annual review", "Derby", "Cup final" }));
    mark(*browser, "Annual review");
    mark(*browser, "Derby");
    mark(*browser, "Cup final");
    browser->searchProjects()->setText("ann");

    // Another organisation and back: name order again, the marks kept.
    browser->organisationsPopUp()->setCurrentIndex(1);
    emit browser->organisationsPopUp()->activated(1);
    EXPECT_EQ(browser->searchProjects()->text(), "ann");
    browser->searchProjects()->clear();
    EXPECT_EQ(names(*browser), QStringList({ "Ace", "Serve" }));
    browser->organisationsPopUp()->setCurrentIndex(0);
    emit browser->organisationsPopUp()->activated(0);
    EXPECT_EQ(names(*browser), QStringList({ "Annual review", "Banner test", "Cup final", "Derby" }));
    EXPECT_EQ(browser->projects()->item(0, 0)->checkState(), Qt::Checked);

    browser->searchProjects()->setText("ann");
    browser->downloadLocation()->setText(location);
    browser->downloadButton()->click();
    std::vector<QString> queued;
    for (const auto& row : display.rows())
        queued.push_back(row->name());
    EXPECT_EQ(queued, std::vector<QString>({ "Annual review", "Cup final", "Derby" }))
        << "marked projects hidden by the search are downloaded too";
    EXPECT_EQ(Preferences::getString(QString::fromLatin1(Hesk::HeskDownloadLocation), {}), location);
    spinEventLoop(50);
    auto* windows = static_cast<SkinnedHeskWindows*>(HeskWindows::shared());
    EXPECT_FALSE(windows->downloadProjectWindowController()) << "the window closed";

    // Reopened: the marks live on the projects; the folder used last is offered.
    browser = open();
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->projects()->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(browser->downloadLocation()->text(), location);
}

TEST_F(HeskDownloadBrowserTest, DownloadRefusesWithoutLoginOrFolderAndWithNothingMarkedOnlyCloses)
{
    AlertAnswerer alerts([](const QString&, const QStringList&) { return 0; });
    logIn({ organisation("org/12", "Rowing", { project("p/1", "Final") }) });
    Preferences::set(QString::fromLatin1(Hesk::HeskDownloadLocation), "/kept");
    HeskDownloadProjectViewController* browser = open();
    ASSERT_TRUE(browser);
    browser->downloadLocation()->clear();
    mark(*browser, "Final");
    browser->downloadButton()->click();
    ASSERT_EQ(alerts.shown, 1);
    EXPECT_EQ(alerts.texts[0], "Please select a download location for the projects!");

    browser->downloadLocation()->setText(QDir::tempPath());
    HeskApi::shared().resetForTesting();
    browser->downloadButton()->click();
    ASSERT_EQ(alerts.shown, 2);
    EXPECT_EQ(alerts.texts[1], "You are no longer logged in. Please log in and try again!");
    EXPECT_TRUE(display.rows().empty());
    auto* windows = static_cast<SkinnedHeskWindows*>(HeskWindows::shared());
    EXPECT_TRUE(windows->downloadProjectWindowController()) << "the window stays open";

    logIn({ organisation("org/12", "Rowing", { project("p/1", "Final") }) });
    browser = open();
    ASSERT_TRUE(browser);
    browser->downloadButton()->click();
    spinEventLoop(50);
    EXPECT_TRUE(display.rows().empty());
    EXPECT_FALSE(windows->downloadProjectWindowController());
    EXPECT_EQ(Preferences::getString(QString::fromLatin1(Hesk::HeskDownloadLocation), {}), "/kept");
}
