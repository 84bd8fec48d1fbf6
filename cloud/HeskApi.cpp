/*
 * Keeps the zone, token and person of the current cloud login and puts a login check in front of
 * the windows that need one. A window request goes through ensureLoggedIn(), which posts the
 * stored token with postLogin(); success lets the window open, anything else leads to the login
 * window. The three values share m_lock, which is not recursive, so url(), user(), token() and
 * setUrl() must not be called while it is held. Addresses are built from the current zone, so
 * loadZone() has to run before a token is sent.
 */
#include "cloud/HeskApi.h"

#include "cloud/HeskLoginReply.h"
#include "cloud/HeskObject.h"
#include "cloud/HeskTransport.h"
#include "cloud/HeskWindows.h"
#include "export/DockProgress.h"
#include "platform/Dispatch.h"
#include "services/Functions.h"
#include "services/LocalizedString.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QJsonDocument>
#include <QStringList>

namespace {

using Hesk = PreferenceIdentifier::Hesk;

constexpr int loginTimeoutMs = 60 * 1000;
// A built-in setting (Preferences::builtInDefaults).
constexpr const char* defaultZoneKey = "HeskDefaultZone";

QString heskKey(const char* name)
{
    return QString::fromLatin1(name);
}

void logHeskZone(const QString& message)
{
    logInternal(QStringLiteral("HeskApi"), message);
}

void heskWarn(const QString& message)
{
    Functions::runModalAlert(message, { localizedString("Ok", "Button of an alert") }, AlertStyle::warning);
}

// A value set under this key is used only if it passes isValidZone(). The built-in value is the
// last resort and has to be a plain host name itself, because it is returned without that check.
QString heskDefaultZone()
{
    const QString name = heskKey(defaultZoneKey);
    const QString builtIn = Preferences::builtInDefaults().value(name).toString();
    const QString zone = Preferences::getString(name, builtIn);
    if (HeskApi::isValidZone(zone))
        return zone;
    logHeskZone(QStringLiteral("The default zone setting is not a host name; the built-in one is used"));
    return builtIn;
}

} // namespace

// Created on first use and not deleted, so the `this` captured by login callbacks stays valid
// however late a reply arrives.
HeskApi& HeskApi::shared()
{
    static HeskApi* instance = new HeskApi;
    return *instance;
}

// m_url copies m_initialUrl, which works because the class declares m_initialUrl first; members
// are initialized in declaration order, not in the order written here.
HeskApi::HeskApi()
    : m_serialUploadGroup([] { DockProgress::update(); })
    , m_serialDownloadGroup([] { DockProgress::update(); })
    , m_initialUrl(heskDefaultZone())
    , m_url(m_initialUrl)
{
}

QString HeskApi::url() const
{
    std::lock_guard lock(m_lock);
    return m_url;
}

// Hands out a shared pointer, so a transfer that has fetched the person keeps it alive even when
// logout() or a new login resets m_user meanwhile.
std::shared_ptr<HeskObject> HeskApi::user() const
{
    std::lock_guard lock(m_lock);
    return m_user;
}

std::optional<QString> HeskApi::token() const
{
    std::lock_guard lock(m_lock);
    return m_token;
}

void HeskApi::setUrl(const QString& zone)
{
    std::lock_guard lock(m_lock);
    m_url = zone;
}

bool HeskApi::isValidZone(const QString& zone)
{
    // 253 and 63 are the DNS limits for a whole name and for one label.
    if (zone.isEmpty() || zone.size() > 253)
        return false;
    // split() keeps empty parts, so "a..b" becomes "a", "", "b" and is refused for its empty
    // label, as is a name with a leading or trailing dot.
    const QStringList labels = zone.split(QLatin1Char('.'));
    for (const QString& label : labels) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-'))
            || label.endsWith(QLatin1Char('-')))
            return false;
        for (const QChar character : label) {
            // Plain ASCII ranges, since QChar's own letter test would also accept other alphabets.
            // Characters such as "/", ":" and "@" must stay out: joined into an address, they
            // would end or change its host part.
            const bool allowed = (character >= QLatin1Char('a') && character <= QLatin1Char('z'))
                || (character >= QLatin1Char('A') && character <= QLatin1Char('Z'))
                || (character >= QLatin1Char('0') && character <= QLatin1Char('9')) || character == QLatin1Char('-');
            if (!allowed)
                return false;
        }
    }
    return true;
}

bool HeskApi::setZone(const std::optional<QString>& zone)
{
    if (!zone || zone->isEmpty()) {
        setUrl(m_initialUrl);
        Preferences::set(heskKey(Hesk::HeskZone), QString());
        return true;
    }
    // Checked before either write, so a refused zone changes neither m_url nor the stored setting.
    if (!isValidZone(*zone)) {
        logHeskZone(QStringLiteral("A zone that is not a host name was refused"));
        return false;
    }
    setUrl(*zone);
    Preferences::set(heskKey(Hesk::HeskZone), *zone);
    return true;
}

void HeskApi::loadZone()
{
    // An invalid stored zone leaves m_url as it was, which is not necessarily the default zone.
    const QString zone = Preferences::getString(heskKey(Hesk::HeskZone), QString());
    if (zone.isEmpty())
        setUrl(m_initialUrl);
    else if (isValidZone(zone))
        setUrl(zone);
    else
        logHeskZone(QStringLiteral("The stored zone is not a host name and was not taken"));
}

// `path` has to start with "/", or its text would run on into the host name. Strict parsing turns
// a malformed address into an invalid QUrl, which callers test with isValid() before sending.
QUrl HeskApi::restAddress(const QString& path) const
{
    return QUrl(QStringLiteral("https://api.") + url() + path, QUrl::StrictMode);
}

QUrl HeskApi::pageAddress(const QString& path) const
{
    return QUrl(QStringLiteral("https://") + url() + path, QUrl::StrictMode);
}

void HeskApi::postLogin(const QJsonObject& body, LoginCompletion completion)
{
    const QUrl address = restAddress(QStringLiteral("/login"));
    if (!address.isValid()) {
        runOnMain([completion = std::move(completion)] {
            completion(false,
                localizedString(
                    "The address of the cloud service could not be formed.", "Cloud login address failure"));
        });
        return;
    }
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Indented);
    HeskTransport::send(
        address, json, loginTimeoutMs, [this, completion = std::move(completion)](const HeskReply& reply) {
            if (reply.transportError) {
                completion(false, *reply.transportError);
                return;
            }
            // The judged kind decides what changes: a validation answer renews the token and
            // leaves m_user alone, while a full answer replaces both token and person.
            const HeskLoginReply judged = HeskLoginReply::judge(reply.body);
            switch (judged.kind) {
            case HeskLoginReply::Kind::failure:
                completion(false, judged.message);
                return;
            case HeskLoginReply::Kind::validation: {
                {
                    // The inner block frees m_lock before the token is stored and the completion
                    // runs, since a completion may well call user() or token(), which take the
                    // same lock.
                    std::lock_guard lock(m_lock);
                    m_token = judged.token;
                }
                storeToken(judged.token);
                completion(true, std::nullopt);
                return;
            }
            case HeskLoginReply::Kind::full:
                handleLoginReply(judged.object);
                completion(true, std::nullopt);
                return;
            }
        });
}

// Both values are cleared first, so a reply that lacks one of them cannot leave the previous
// person paired with a new token.
void HeskApi::handleLoginReply(const QJsonObject& reply)
{
    {
        std::lock_guard lock(m_lock);
        m_user.reset();
        m_token.reset();
    }
    const QJsonValue token = reply.value(QStringLiteral("token"));
    const QJsonValue object = reply.value(QStringLiteral("object"));
    if (token.isString() && object.isObject()) {
        const std::shared_ptr<HeskObject> person = HeskObject::fromJson(object.toObject());
        {
            // Token and person are set under one lock, so a transfer thread cannot see one without
            // the other between two assignments.
            std::lock_guard lock(m_lock);
            m_token = token.toString();
            m_user = person;
        }
        if (person)
            Preferences::set(heskKey(Hesk::HeskEmail), person->email);
        storeToken(token.toString());
    }
    // Read back through the getters, so this has to stay outside the locked blocks. `this->` is
    // needed because the local `token` hides the method.
    if (!user() || !this->token())
        heskWarn(localizedString("Unable to login to Hestavel, please try again.", "Cloud login failure"));
}

void HeskApi::ensureLoggedIn(std::function<void(bool)> completion)
{
    const std::optional<QString> stored = storedToken();
    // Sets the zone before postLogin() forms its address; otherwise the token could go to the host
    // of an earlier zone.
    loadZone();
    if (!stored || stored->isEmpty()) {
        showLoginWindow(std::move(completion));
        return;
    }
    // validateOnly is true only while a person is in memory, as a validation answer brings just a
    // token. After a fresh start it is false, because m_user can only be filled from a full
    // answer.
    const QJsonObject body { { QStringLiteral("token"), *stored },
        { QStringLiteral("validateOnly"), user() != nullptr } };
    // `mutable` lets the failure branch move the completion on to the login window instead of
    // copying it.
    postLogin(body, [this, completion = std::move(completion)](bool success, const std::optional<QString>&) mutable {
        if (success)
            completion(true);
        else
            showLoginWindow(std::move(completion));
    });
}

void HeskApi::logout()
{
    {
        std::lock_guard lock(m_lock);
        m_user.reset();
        // Assigned directly, because setUrl() would lock m_lock a second time and hang.
        m_url = m_initialUrl;
    }
    Preferences::set(heskKey(Hesk::HeskZone), QString());
    Preferences::remove(heskKey(Hesk::HeskZone));
    Preferences::remove(heskKey(Hesk::HeskEmail));
    removeStoredToken();
}

void HeskApi::showLoginWindow(std::function<void(bool)> completion)
{
    HeskWindows* windows = HeskWindows::shared();
    if (!windows) {
        logInternal(QStringLiteral("HeskApi"), QStringLiteral("No login window to open"));
        // The caller still gets its answer, false, when there is no window to ask in, so it is not
        // left waiting.
        runOnMain([completion = std::move(completion)] { completion(false); });
        return;
    }
    windows->showLoginWindow(std::move(completion));
}

void HeskApi::showUploadVideoWindow(HeskUploadVideo video, const QString& name, QPointer<QObject> sourceView)
{
    // The login may take as long as the user needs, so the lambda owns its copy of the video, and
    // `sourceView` is a QPointer that turns null if the view is destroyed meanwhile.
    ensureLoggedIn([video = std::move(video), name, sourceView](bool loggedIn) {
        if (!loggedIn)
            return;
        runOnMain([video, name, sourceView] {
            // Looked up again at the moment of opening, since the windows object may be gone by
            // the time the login ends.
            if (HeskWindows* windows = HeskWindows::shared())
                windows->showUploadVideoWindow(video, name, sourceView);
        });
    });
}

void HeskApi::showUploadProjectWindow(HeskUploadProject project, const QString& name)
{
    ensureLoggedIn([project = std::move(project), name](bool loggedIn) {
        if (!loggedIn)
            return;
        runOnMain([project, name] {
            if (HeskWindows* windows = HeskWindows::shared())
                windows->showUploadProjectWindow(project, name);
        });
    });
}

void HeskApi::showDownloadProjectWindow()
{
    ensureLoggedIn([](bool loggedIn) {
        if (!loggedIn)
            return;
        runOnMain([] {
            if (HeskWindows* windows = HeskWindows::shared())
                windows->showDownloadProjectWindow();
        });
    });
}

std::optional<QString> HeskApi::storedToken() const
{
    const QString token = Preferences::getString(heskKey(Hesk::HeskToken), QString());
    // An empty setting counts as no token, which sends ensureLoggedIn() straight to the login
    // window.
    if (token.isEmpty())
        return std::nullopt;
    return token;
}

void HeskApi::storeToken(const QString& token)
{
    Preferences::set(heskKey(Hesk::HeskToken), token);
}

void HeskApi::removeStoredToken()
{
    Preferences::remove(heskKey(Hesk::HeskToken));
}

void HeskApi::resetForTesting()
{
    std::lock_guard lock(m_lock);
    m_user.reset();
    m_token.reset();
    m_url = m_initialUrl;
}
