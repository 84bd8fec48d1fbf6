#include "cloud/ui/HeskLoginViewController.h"

#include "cloud/HeskApi.h"
#include "cloud/HeskTokenReply.h"
#include "cloud/HeskTransport.h"
#include "platform/Dispatch.h"
#include "services/DocumentCipherKeys.h"
#include "services/Functions.h"
#include "services/LocalizedString.h"
#include "services/Logging.h"
#include "services/WebBrowser.h"

#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

constexpr int tokenPollTimeoutMs = 60 * 1000;

HeskLoginViewController::BrowserOpener& loginBrowserOpener()
{
    static HeskLoginViewController::BrowserOpener opener = WebBrowser::open;
    return opener;
}

std::optional<int>& loginPollInterval()
{
    static std::optional<int> interval;
    return interval;
}

void loginAlert(const QString& message, AlertStyle style)
{
    Functions::runModalAlert(message, { localizedString("Ok", "Button of an alert") }, style);
}

QString newHeskLoginKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

HeskLoginViewController::HeskLoginViewController(QWidget* parent)
    : QorlViewController(parent)
    , m_loginKey(newHeskLoginKey())
{
    setObjectName(QStringLiteral("HeskLoginViewController"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        localizedString("Log in to Hestavel in your web browser. This window closes when the login is done.",
            "Text of the cloud login window"),
        this);
    text->setWordWrap(true);
    m_spinner = new QProgressBar(this);
    m_spinner->setTextVisible(false);
    m_spinner->setRange(0, 0);
    m_spinner->hide();
    m_cancelButton = new QPushButton(localizedString("Cancel", "Button of the cloud login window"), this);
    layout->addWidget(text);
    layout->addWidget(m_spinner);
    layout->addWidget(m_cancelButton, 0, Qt::AlignRight);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelLogin(); });
    m_loginTimer.setInterval(5000);
    connect(&m_loginTimer, &QTimer::timeout, this, [this] { pollToken(); });
}

HeskLoginViewController::~HeskLoginViewController() = default;

void HeskLoginViewController::setBrowserOpener(BrowserOpener opener)
{
    loginBrowserOpener() = std::move(opener);
}

void HeskLoginViewController::setPollIntervalForTesting(std::optional<int> milliseconds)
{
    loginPollInterval() = milliseconds;
}

void HeskLoginViewController::viewDidAppear()
{
    HeskApi::shared().logout();
    startLogin();
}

void HeskLoginViewController::viewDidDisappear()
{
    stopPolling();
    report(false);
}

void HeskLoginViewController::startLogin()
{
    QPointer<HeskLoginViewController> self(this);
    runOnMain([self] {
        if (self)
            self->startBrowserLogin();
    });
}

void HeskLoginViewController::startBrowserLogin()
{
    ++m_session;
    m_loginRequestActive = false;
    m_spinner->show();
    m_loginKey = newHeskLoginKey();
    const QUrl page = HeskApi::shared().pageAddress(QStringLiteral("/qorllogin/") + m_loginKey);
    if (!page.isValid()) {
        browserRefused();
        return;
    }
    // xdg-open answers once it handed the page on, or failed; a browser it runs in its place answers only when it
    // closes. So the polling starts at once, and a failure ends the login whenever it comes.
    QPointer<HeskLoginViewController> self(this);
    const quint64 session = m_session;
    loginBrowserOpener()(page, [self, session](bool opened) {
        if (!opened && self && self->m_session == session)
            self->browserRefused();
    });
    if (m_session != session)
        return;
    m_loginTimer.setInterval(loginPollInterval().value_or(5000));
    m_loginTimer.start();
}

void HeskLoginViewController::browserRefused()
{
    // No poll while the alert is up: the login is over.
    m_loginTimer.stop();
    ++m_session;
    loginAlert(localizedString("Unable to open the Hesk web page for authentication. Please try again.",
                   "Cloud login page could not be opened"),
        AlertStyle::critical);
    cancelLogin();
}

void HeskLoginViewController::stopPolling()
{
    m_spinner->hide();
    m_loginTimer.stop();
}

void HeskLoginViewController::cancelLogin()
{
    stopPolling();
    // Whatever is still out belongs to a login that ended.
    ++m_session;
    m_loginRequestActive = false;
    closeWindowLater();
    report(false);
}

void HeskLoginViewController::report(bool loggedIn)
{
    if (!m_loginCallback)
        return;
    std::function<void(bool)> callback = std::exchange(m_loginCallback, {});
    callback(loggedIn);
}

void HeskLoginViewController::closeWindowLater()
{
    QPointer<QWidget> topLevel(window());
    runOnMain([topLevel] {
        if (topLevel)
            topLevel->close();
    });
}

void HeskLoginViewController::pollToken()
{
    if (!isVisible() || m_loginRequestActive)
        return;
    m_loginRequestActive = true;
    const QUrl address = HeskApi::shared().pageAddress(QStringLiteral("/qorltoken/") + m_loginKey);
    QPointer<HeskLoginViewController> self(this);
    const quint64 session = m_session;
    HeskTransport::send(address, std::nullopt, tokenPollTimeoutMs, [self, session](const HeskReply& reply) {
        if (self && self->m_session == session)
            self->handleTokenReply(reply);
    });
}

void HeskLoginViewController::handleTokenReply(const HeskReply& reply)
{
    if (!reply.transportError && !reply.status) {
        // Nothing came at all: the next tick asks again.
        m_loginRequestActive = false;
        return;
    }
    if (reply.transportError) {
        loginAlert(*reply.transportError, AlertStyle::warning);
        cancelLogin();
        return;
    }
    if (*reply.status == 404) {
        m_loginRequestActive = false;
        return;
    }
    if (*reply.status != 200) {
        loginAlert(localizedString("Hesk server returned an error, please try again.", "Cloud token poll failure"),
            AlertStyle::warning);
        cancelLogin();
        return;
    }
    if (reply.mimeType != QLatin1String("application/json")) {
        cancelLogin();
        return;
    }
    HeskTokenReply::Failure failure = HeskTokenReply::Failure::unreadable;
    const auto login = HeskTokenReply::read(reply.body, DocumentCipherKeys::heskLoginReply(), &failure);
    if (!login) {
        if (failure == HeskTokenReply::Failure::notJson)
            loginAlert(localizedString("Unable to verify the user credentials, try again or contact support.",
                           "Cloud token reply unreadable"),
                AlertStyle::warning);
        cancelLogin();
        return;
    }
    HeskApi& api = HeskApi::shared();
    if (!api.setZone(login->zone)) {
        cancelLogin();
        return;
    }
    // The flag stays set while the token is validated, so no tick polls meanwhile.
    const QJsonObject body { { QStringLiteral("token"), login->token },
        { QStringLiteral("validateOnly"), api.user() != nullptr } };
    QPointer<HeskLoginViewController> self(this);
    const quint64 session = m_session;
    api.postLogin(body, [self, session](bool success, const std::optional<QString>& message) {
        if (self && self->m_session == session)
            self->loginValidated(success, message);
    });
}

void HeskLoginViewController::loginValidated(bool success, const std::optional<QString>& message)
{
    const bool loggedIn = success && !message;
    if (!loggedIn) {
        HeskApi::shared().logout();
        if (message)
            loginAlert(*message, AlertStyle::warning);
    }
    ++m_session;
    report(loggedIn);
    m_loginRequestActive = false;
    stopPolling();
    closeWindowLater();
}
