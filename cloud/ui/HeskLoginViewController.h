#pragma once

#include "widgets/QorlViewController.h"

#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

class QProgressBar;
class QPushButton;
struct HeskReply;

// The browser login: opens the service's login page for a fresh key in the desktop's browser, polls for the
// enciphered token every five seconds, one poll at a time, then validates the token with the client. Each login
// reports to its callback once; an answer that arrives after the login ended (Cancel, closed window) is dropped.
class HeskLoginViewController : public QorlViewController {
    Q_OBJECT
public:
    explicit HeskLoginViewController(QWidget* parent = nullptr);
    ~HeskLoginViewController() override;

    // Replaces the callback of the next login, dropping the previous one without calling it.
    void setLoginCallback(std::function<void(bool)> callback) { m_loginCallback = std::move(callback); }

    void startLogin();
    void stopPolling();
    void cancelLogin();

    QString loginKey() const { return m_loginKey; }
    bool loginRequestActive() const { return m_loginRequestActive; }
    QProgressBar* spinner() const { return m_spinner; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    // Opens an address in the desktop's browser (WebBrowser::open); tests put their own in its place. It tells its
    // second argument, once and possibly later, whether the browser took the address.
    using BrowserOpener = std::function<void(const QUrl&, std::function<void(bool opened)>)>;
    static void setBrowserOpener(BrowserOpener opener);
    // The poll interval (5 s); tests shorten it.
    static void setPollIntervalForTesting(std::optional<int> milliseconds);

protected:
    void viewDidAppear() override;
    void viewDidDisappear() override;

private:
    void startBrowserLogin();
    void browserRefused();
    void pollToken();
    void handleTokenReply(const HeskReply& reply);
    void loginValidated(bool success, const std::optional<QString>& message);
    void report(bool loggedIn);
    void closeWindowLater();

    std::function<void(bool)> m_loginCallback;
    QProgressBar* m_spinner = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QString m_loginKey;
    QTimer m_loginTimer;
    bool m_loginRequestActive = false;
    // Counts logins; an answer for an earlier one finds another number and is dropped.
    quint64 m_session = 0;
};
