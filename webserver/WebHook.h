#pragma once

#include "webserver/RemoteServer.h"
#include "webserver/WhiteBlackList.h"
#include "services/WebHookWhiteBlackListItem.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

class Highlight;

// The web hook's own allow list (`white`) and deny list of other Macs; never mixed with the companion apps'.
using WebHookWhiteBlackList = WhiteBlackList<WebHookWhiteBlackListItem>;

// Shares a capture project's live tagging with other Macs: published as "<device name>|<project>" in
// "_QorlWebHook._tcp", it admits a Mac by its own lists (deny first) or the analyst's answer, then tells it the
// capture start, the current run's highlights and every later change, with times counted from the start of the
// current capture run, and asks the Macs that follow its capture to start and pause theirs. It serves no
// playlists, variables or notifications and does not use the web server beyond its last reached address.
//
// Contract: made, started, stopped and destroyed on the main thread, as the remote server. The creator stores it
// in the project's `RemoteDispatch` and clears it after `stop`; a stopped web hook is not started again.
class WebHook : public RemoteServer {
    struct Made { };

public:
    static constexpr int defaultManualPort = 32540;
    static constexpr const char* serviceTypeName = "_QorlWebHook._tcp";
    static constexpr const char* logCategory = "WebHook";
    // Seconds since 1970 as a double: the clock of "currentTime" and of the round trip; tests inject theirs.
    using Clock = std::function<double()>;

    // Listens and publishes; a failed start leaves it inactive. `name` is the project's display name.
    static std::shared_ptr<WebHook> start(const QString& name, RemoteProjectHost* project, WebServer* webServer = nullptr);
    WebHook(Made, RemoteProjectHost* project, WebServer& webServer);

    void setClock(Clock clock) { m_clock = std::move(clock); }

    QString deviceName() const override;
    // The setting when it is a port (1-65535), else the default.
    int manualPort() const override;
    bool autoChoosePort() const override;

    // The main video's capture start while it records; none otherwise.
    std::optional<QDateTime> captureStart() const;

    // Answers an accepted Mac: its names, a fresh shared secret, the addresses (the last reached first), the
    // versions and the project's figures. Nothing once the project is gone.
    void sendAuthentication(
        const std::shared_ptr<RemoteConnection>& connection, const QString& displayName, const QString& deviceID);
    // The current run's highlights, later on the main queue, to `target` or to every Mac; nothing while the
    // project does not record. `request` is the Mac's that asked, held until the answer left.
    void sendAllHighlightsTo(const std::shared_ptr<RemoteConnection>& target, Request request = {});
    void sendHighlights(const std::shared_ptr<RemoteConnection>& target, const Request& request);
    void sendCaptureStart(const std::shared_ptr<RemoteConnection>& connection);
    void sendHighlightAdded(const Highlight& highlight) override;
    void sendHighlightEdited(const Highlight& before, const Highlight& after) override;
    void sendHighlightDeleted(const Highlight& highlight) override;

    void handleIncomingConnection(const std::shared_ptr<RemoteConnection>& connection, const QVariantMap& payload) override;
    void receiveAction(const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionAction action,
        const QVariantMap& payload) override;
    // What a Mac sends, on the main queue: its confirmation, a round-trip check and a request for the snapshot.
    void handleAction(RemoteConnectionAction action, const QVariantMap& payload,
        const std::shared_ptr<RemoteConnection>& connection);

    // RemoteEndpoint
    void sendProject() override;
    void sendAllHighlights() override { sendAllHighlightsTo(nullptr); }
    void sendVariables() override { }
    void sendNotification(const QString&) override { }
    void captureStarted() override;
    void captureStopped() override;

protected:
    void readmit(const std::shared_ptr<RemoteConnection>& connection, const RemoteServerIncomingConnection& earlier) override;

private:
    double now() const { return m_clock(); }
    // "mode", "name", "captureName", "hostName" and, with a capture start, "captureStart" and "currentTime".
    QVariantMap projectPayload() const;
    void addCaptureTimes(QVariantMap& payload) const;
    // The record with its times counted from the current run's start; none when it starts before it.
    std::optional<QVariant> shifted(const Highlight& highlight) const;
    std::vector<std::shared_ptr<RemoteConnection>> captureFollowers() const;
    void markRoundTrip(int mode);
    void confirmConnection(
        const std::shared_ptr<RemoteConnection>& connection, const QVariantMap& payload, const Request& request);

    Clock m_clock;
};
