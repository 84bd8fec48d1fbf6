/*
 * Runs the account pane of the preferences against a local service and follows it from unlinked to
 * linked and back. Showing the pane starts the login check if a token is stored; the reply fills
 * the account label and the list of organisations, from which the default is chosen. The default
 * lives in the preferences, apart from the token, so it outlasts unlinking. Replies arrive through
 * the event loop, so the tests wait for a label or button text before they check the rest.
 */
#include "app/ui/PreferencesWindowController.h"
#include "cloud/HeskObject.h"
#include "cloud/HeskWindows.h"
#include "cloud/ui/PreferencesHeskViewController.h"
#include "cloud/ui/SkinnedHeskWindows.h"
#include "tests/cloud/HeskTestSupport.h"
#include "tests/cloud/TestCertificates.h"
#include "tests/common/TestSupport.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>

namespace {

using Request = FakeHeskService::Request;
using Response = FakeHeskService::Response;

// Tests write this value as an int and read it back as text, so 12 is compared as "12".
const QString defaultKey = QStringLiteral("HeskDefaultOrganisationId");

// Joins the shown name and the stored number, as in "Athletics=4", so one comparison covers text,
// data and order.
QStringList titles(const QComboBox& popUp)
{
    QStringList result;
    for (int index = 0; index < popUp.count(); ++index)
        result.append(popUp.itemText(index) + "=" + popUp.itemData(index).toString());
    return result;
}

QByteArray linkedReply()
{
    QJsonObject person = heskPerson();
    person["organisations"] = QJsonArray {
        QJsonObject { { "_id", "org/12" }, { "name", "Rowing" } },
        QJsonObject { { "_id", "org/4" }, { "name", "Athletics" } },
        // Same number as Rowing but sorts first: listed under this name only.
        QJsonObject { { "_id", "org/12" }, { "name", "Basketball" } },
        // No number: never listed.
        QJsonObject { { "_id", "org" }, { "name", "Aardvark" } },
    };
    return heskJson(QJsonObject { { "token", "renewed" }, { "object", person } });
}

// The preference is cleared on both sides of a test, as the base class is not relied on to do it.
class PreferencesHeskPaneTest : public HeskTest {
protected:
    void SetUp() override
    {
        HeskTest::SetUp();
        Preferences::remove(defaultKey);
    }
    void TearDown() override
    {
        Preferences::remove(defaultKey);
        HeskTest::TearDown();
    }
};

} // namespace

TEST_F(PreferencesHeskPaneTest, WithoutATokenThePaneShowsNotLinkedAndAsksNothing)
{
    FakeHeskService service([](const Request&) { return Response { 200, "application/json", linkedReply() }; });
    route(service);
    // A stored default alone must not bring an organisation into the list, which stays at "None=0"
    // without a token.
    Preferences::set(defaultKey, 12);
    PreferencesHeskViewController pane;
    pane.show();
    ASSERT_TRUE(waitUntil([&] { return pane.heskAccount()->text() == "not linked"; }));
    // Leaves time for a stray request to reach the service before the requests are counted.
    spinEventLoop(50);
    EXPECT_EQ(pane.heskLinkButton()->text(), "Link");
    EXPECT_EQ(titles(*pane.defaultOrganisation()), QStringList({ "None=0" }));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(PreferencesHeskPaneTest, ALinkedAccountListsItsOrganisationsStoresTheDefaultAndUnlinkKeepsIt)
{
    // The certificate names the zone set below with "api." in front, the host the requests go to.
    // It is declared before the service, which is given a pointer to it.
    const TestCertificates identity = TestCertificates::make({ "api.secure.example.test" });
    FakeHeskService service(
        [](const Request&) {
            return Response { 200, "application/json", linkedReply() };
        },
        &identity);
    route(service, "https", QSslCertificate::fromData(identity.authorityPem));
    HeskApi& api = HeskApi::shared();
    ASSERT_TRUE(api.setZone(QStringLiteral("secure.example.test")));
    api.storeToken("stored");
    Preferences::set(defaultKey, 4);

    auto pane = std::make_unique<PreferencesHeskViewController>();
    pane->show();
    ASSERT_TRUE(waitUntil([&] { return pane->heskLinkButton()->text() == "Unlink"; }));
    ASSERT_EQ(service.requests().size(), 1u) << "the login check runs when the pane appears";
    EXPECT_EQ(heskBody(service.requests()[0]), QJsonObject({ { "token", "stored" }, { "validateOnly", false } }));
    EXPECT_EQ(pane->heskAccount()->text(), "ada@example.test");
    QComboBox& popUp = *pane->defaultOrganisation();
    EXPECT_EQ(titles(popUp), QStringList({ "None=0", "Athletics=4", "Basketball=12" }));
    EXPECT_EQ(popUp.currentText(), "Athletics");

    // Index 2 is Basketball, stored as "12", and index 0 is None, stored as "0".
    const std::pair<int, QString> choices[] = { { 2, "12" }, { 0, "0" } };
    for (const auto& [index, stored] : choices) {
        popUp.setCurrentIndex(index);
        // setCurrentIndex() does not emit activated, so the signal of a user's choice is sent by
        // hand.
        emit popUp.activated(index);
        EXPECT_EQ(Preferences::getString(defaultKey, {}), stored);
    }
    // The loop ended on None, so a real default is put back for the unlink check.
    Preferences::set(defaultKey, 12);

    pane->heskLinkButton()->click();
    ASSERT_TRUE(waitUntil([&] { return pane->heskLinkButton()->text() == "Link"; }));
    EXPECT_EQ(pane->heskAccount()->text(), "not linked");
    EXPECT_EQ(titles(popUp), QStringList({ "None=0" }));
    EXPECT_FALSE(api.storedToken());
    EXPECT_EQ(Preferences::getString(defaultKey, {}), "12") << "unlinking keeps the default organisation";

    // Reopened after a new login: the kept default is selected again.
    ASSERT_TRUE(api.setZone(QStringLiteral("secure.example.test")));
    api.storeToken("again");
    // The old pane is destroyed by this assignment and `popUp` with it, so the check below asks
    // the new pane for its list.
    pane = std::make_unique<PreferencesHeskViewController>();
    pane->show();
    ASSERT_TRUE(waitUntil([&] { return pane->heskLinkButton()->text() == "Unlink"; }));
    EXPECT_EQ(pane->defaultOrganisation()->currentText(), "Basketball");
}

// The inner block destroys the controller and its panes before the cloud windows are taken out
// again. Installing null at the end keeps them from reaching later tests.
TEST_F(PreferencesHeskPaneTest, ThePreferencesWindowShowsTheAccountPageOfTheInstalledCloudWindows)
{
    HeskWindows::install(std::make_unique<SkinnedHeskWindows>());
    {
        PreferencesWindowController controller;
        EXPECT_TRUE(
            qobject_cast<PreferencesHeskViewController*>(controller.pane(PreferencesWindowController::heskPane)));
    }
    HeskWindows::install(nullptr);
}
