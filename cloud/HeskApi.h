#pragma once

#include "cloud/HeskUploadProject.h"
#include "cloud/HeskUploadRow.h"
#include "services/SerialGroup.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class HeskObject;

// The one client of the team service: the zone, the token and the logged-in person, the login call, the login
// check before a cloud window opens, and the serial groups of the transfers. Main thread, except the guarded
// reads of the zone, token and person, which transfers make from their own threads.
//
// The token lives in the secret store only (the plain settings file never holds it) and is never logged.
class HeskApi {
public:
    using LoginCompletion = std::function<void(bool success, std::optional<QString> message)>;

    static HeskApi& shared();

    SerialGroup& serialUploadGroup() { return m_serialUploadGroup; }
    SerialGroup& serialDownloadGroup() { return m_serialDownloadGroup; }

    // The default zone ("HeskDefaultZone") and the current one: host names without scheme.
    QString initialUrl() const { return m_initialUrl; }
    QString url() const;
    std::shared_ptr<HeskObject> user() const;
    std::optional<QString> token() const;

    // A bare host name: labels of letters, digits and "-" joined by ".". The zone decides which host receives the
    // token, so nothing else is ever taken as one.
    static bool isValidZone(const QString& zone);

    // None or empty: the default zone, stored as the empty text under "HeskZone". Another valid zone becomes the
    // current one and is stored; an invalid one is refused (false), logged, and the zone stays.
    bool setZone(const std::optional<QString>& zone);
    // The zone of "HeskZone": empty for the default, an invalid one kept out (logged).
    void loadZone();

    // "https://api." + zone + path, and "https://" + zone + path for the browser pages.
    QUrl restAddress(const QString& path) const;
    QUrl pageAddress(const QString& path) const;

    // The login call with {"token", "validateOnly"}: `completion` runs exactly once, on the main thread, with
    // false and a message when the call or its answer failed.
    void postLogin(const QJsonObject& body, LoginCompletion completion);
    // Takes the token and the person out of a full login reply; warns when either is missing.
    void handleLoginReply(const QJsonObject& reply);
    // Calls `completion` with true once the stored token is good, else after the browser login with its result.
    void ensureLoggedIn(std::function<void(bool)> completion);
    // Forgets the person, the zone, the e-mail and the stored token. The token in memory stays for transfers
    // already queued.
    void logout();

    void showLoginWindow(std::function<void(bool)> completion);
    // The upload-video form for `video` under `name`, after the login check. `sourceView` is the sub-video view it
    // was asked from, or none.
    void showUploadVideoWindow(HeskUploadVideo video, const QString& name, QPointer<QObject> sourceView = {});
    // The upload-project form for `project` under `name`, after the login check.
    void showUploadProjectWindow(HeskUploadProject project, const QString& name);
    // The project browser, after the login check.
    void showDownloadProjectWindow();

    // The stored token, a legacy "HeskToken" of the plain settings moved into the secret store first.
    std::optional<QString> storedToken() const;
    void storeToken(const QString& token);
    void removeStoredToken();

    // Starts from nothing: no person, no token in memory, the default zone. For tests.
    void resetForTesting();

private:
    HeskApi();
    void setUrl(const QString& zone);

    SerialGroup m_serialUploadGroup;
    SerialGroup m_serialDownloadGroup;
    QString m_initialUrl;

    mutable std::mutex m_lock;
    QString m_url;
    std::shared_ptr<HeskObject> m_user;
    std::optional<QString> m_token;
};
