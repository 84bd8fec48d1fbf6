/*
 * Builds issue and crash reports as JSON, renders them as plain text and posts them to the
 * configured endpoints. The send methods clear the last error, build the body once and try the
 * endpoints in order through post() until one accepts. post() records why an attempt failed in an
 * error shared by the whole process, which showIssueReportOutcome() reads afterwards. The text
 * methods work on a finished body, so they must follow any change to the keys and layout that the
 * body methods produce.
 */
#include "services/vSlack.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SecureEndpoint.h"
#include "services/SynchronousRequest.h"
#include "services/SystemInformation.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>

#include <mutex>
#include <utility>

#include <unistd.h>

namespace {

// Guards slackLastError, so that one thread can send while another reads the error.
std::mutex slackErrorMutex;
std::optional<QString> slackLastError;

QJsonObject slackField(const QString& title, const QString& value)
{
    // "short" tells Slack that the field is narrow enough to stand beside another one.
    return { { QStringLiteral("title"), title }, { QStringLiteral("value"), value },
        { QStringLiteral("short"), true } };
}

QString slackMemoryDescription()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 for a value it cannot give, which must not reach the product. The factors
    // are widened first so that the product is 64-bit even where long is not: 4194304 pages of
    // 4096 bytes are 17179869184 bytes.
    if (pages <= 0 || pageSize <= 0)
        return QStringLiteral("Unknown");
    return byteCountDescription(qint64(pages) * qint64(pageSize));
}

// The posted body keeps the titles the issue endpoint reads; the text a user copies names them plainly.
QString plainFieldTitle(const QString& title)
{
    // Both comparisons must match the titles written by issueReportBody() letter for letter; any
    // other title passes through unchanged.
    if (title == QLatin1String("Version macOS"))
        return QStringLiteral("Operating system");
    if (title == QLatin1String("Mac hardware"))
        return QStringLiteral("Hardware");
    return title;
}

QString slackSupportSuffix()
{
    const QString address = vSlack::supportAddress();
    // The result ends a sentence in the error messages, so without a configured address it reads
    // "Please contact the maker's support".
    return address.isEmpty() ? QStringLiteral("the maker's support") : address;
}

} // namespace

QStringList vSlack::endpoints()
{
    QStringList list;
    // The order matters: senders stop at the first endpoint that accepts, so the fallback is used
    // only after the main one failed. Blank entries are dropped, and with both blank the list is
    // empty and a send returns false without posting.
    for (const char* key : { endpointKey, fallbackEndpointKey }) {
        const QString address = Preferences::getString(QString::fromLatin1(key), QString()).trimmed();
        if (!address.isEmpty())
            list.append(address);
    }
    return list;
}

QString vSlack::supportAddress()
{
    return Preferences::getString(
        QString::fromLatin1(PreferenceIdentifier::General::sportDetectionSupportAddress), QString());
}

std::optional<QString> vSlack::lastError()
{
    // The copy for the caller is made while the lock is held.
    std::lock_guard lock(slackErrorMutex);
    return slackLastError;
}

void vSlack::setLastError(const std::optional<QString>& error)
{
    std::lock_guard lock(slackErrorMutex);
    slackLastError = error;
}

QJsonObject vSlack::issueReportBody(const QString& email, const std::optional<QString>& name,
    const QString& description, const std::optional<QString>& steps)
{
    const QJsonArray reporter { slackField(QStringLiteral("Name"), name.value_or(QString())),
        slackField(QStringLiteral("Email"), email), slackField(QStringLiteral("Version Qorl"), appVersionString()),
        slackField(QStringLiteral("Version macOS"), osVersionString()) };
    const QJsonArray system { slackField(QStringLiteral("Memory available"), slackMemoryDescription()),
        slackField(QStringLiteral("CPU's active"), processorCountDescription()),
        slackField(QStringLiteral("Free diskspace"), freeDiskSpaceDescription()),
        slackField(QStringLiteral("Mac hardware"),
            hardwareModel() + QStringLiteral(" - ") + cpuArchitecture().value_or(QStringLiteral("Unknown"))) };
    // Two shapes of attachment are used: the first two carry "fields" and no title, the last two a
    // title with a text. issueReportText() tells them apart by these keys. Missing steps become an
    // empty text, so their attachment is still there.
    const QJsonArray attachments {
        QJsonObject { { QStringLiteral("fallback"), description }, { QStringLiteral("color"), QStringLiteral("good") },
            { QStringLiteral("fields"), reporter } },
        QJsonObject { { QStringLiteral("color"), QStringLiteral("good") }, { QStringLiteral("fields"), system } },
        QJsonObject { { QStringLiteral("title"), QStringLiteral("Description") },
            { QStringLiteral("text"), description }, { QStringLiteral("color"), QStringLiteral("danger") } },
        QJsonObject { { QStringLiteral("title"), QStringLiteral("Steps") },
            { QStringLiteral("text"), steps.value_or(QString()) },
            { QStringLiteral("color"), QStringLiteral("warning") } },
    };
    return { { QStringLiteral("attachments"), attachments } };
}

QString vSlack::issueReportText(const QJsonObject& body)
{
    QStringList lines;
    for (const QJsonValue& attachment : body.value(QStringLiteral("attachments")).toArray()) {
        const QJsonObject part = attachment.toObject();
        // Each field becomes one line, so "Version macOS" with the value "X" reads "Operating
        // system: X". An attachment without "fields" gives an empty array and adds nothing here.
        for (const QJsonValue& field : part.value(QStringLiteral("fields")).toArray())
            lines.append(plainFieldTitle(field.toObject().value(QStringLiteral("title")).toString()) + QStringLiteral(": ")
                + field.toObject().value(QStringLiteral("value")).toString());
        // The title decides, not the text: a report without steps still shows the heading "Steps:"
        // with an empty line below it.
        if (part.contains(QStringLiteral("title"))) {
            lines.append(QString());
            lines.append(part.value(QStringLiteral("title")).toString() + QLatin1Char(':'));
            lines.append(part.value(QStringLiteral("text")).toString());
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QJsonObject vSlack::crashReportBody(const QString& comment, const QJsonArray& resources)
{
    // The name and email come from the preferences, unlike in an issue report, where the caller
    // passes them. The resources go in unchanged; crashReportText() reads a "filename" and a
    // "content" from each.
    return { { QStringLiteral("crashVersion"), 2 }, { QStringLiteral("version"), appVersionString() },
        { QStringLiteral("name"),
            Preferences::getString(QString::fromLatin1(PreferenceIdentifier::General::userName), QString()) },
        { QStringLiteral("email"),
            Preferences::getString(QString::fromLatin1(PreferenceIdentifier::General::userEmail), QString()) },
        { QStringLiteral("macOS"), osVersionString() }, { QStringLiteral("comment"), comment },
        { QStringLiteral("architecture"), cpuArchitecture().value_or(QStringLiteral("Unknown")) },
        { QStringLiteral("resources"), resources } };
}

QString vSlack::crashReportText(const QJsonObject& body)
{
    QStringList lines;
    // A fixed list sets the order of the lines, because QJsonObject keeps its keys sorted. The
    // keys must be those of crashReportBody(); a key missing from the body would leave an empty
    // value after its title.
    const std::pair<const char*, const char*> fields[] = { { "name", "Name" }, { "email", "Email" },
        { "version", "Version" }, { "macOS", "Operating system" }, { "architecture", "Architecture" } };
    for (const auto& [key, title] : fields)
        lines.append(QLatin1String(title) + QStringLiteral(": ") + body.value(QLatin1String(key)).toString());
    lines.append(QString());
    lines.append(QStringLiteral("Description:"));
    lines.append(body.value(QStringLiteral("comment")).toString());
    for (const QJsonValue& resource : body.value(QStringLiteral("resources")).toArray()) {
        const QJsonValue content = resource.toObject().value(QStringLiteral("content"));
        lines.append(QString());
        lines.append(resource.toObject().value(QStringLiteral("filename")).toString() + QLatin1Char(':'));
        // Content that is not a string, such as null, gets the note; an empty string counts as
        // read and gives an empty line.
        lines.append(content.isString() ? content.toString() : QStringLiteral("(could not be read)"));
    }
    return lines.join(QLatin1Char('\n'));
}

// Makes one attempt at one endpoint and waits for its result. A refused address and a transport
// error are recorded in any case, an unwelcome status only with reportStatus.
bool vSlack::post(const QJsonObject& body, const QString& endpoint, bool reportStatus)
{
    // Strict mode makes a malformed address invalid instead of repairing it, so a mistyped
    // endpoint is reported and not contacted in a guessed form.
    const QUrl url(endpoint, QUrl::StrictMode);
    // An address that is not HTTPS (or HTTP to this machine) is treated as one that cannot be formed.
    if (!isSecureEndpoint(url)) {
        setLastError(QStringLiteral("Error sending the issue report. The URL to the issue server could not be "
                                    "generated. Please contact ")
            + slackSupportSuffix());
        return false;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    const SynchronousResponse response = synchronousData(
        request, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact), requestTimeoutSeconds, 64 * 1024);
    // Checked before the status, since a failed transfer need not have one; the error then carries
    // the network's own description.
    if (response.errorCode) {
        setLastError(response.errorDescription);
        return false;
    }
    // Only 200 counts as accepted. A 201 or 204 is a failure here too, and the senders go on to
    // the next endpoint.
    if (response.status == 200)
        return true;
    // Without reportStatus the last error stays as it was, so the caller learns of the refusal
    // from the return value alone. A missing status is printed as 0.
    if (reportStatus)
        setLastError(QStringLiteral("Error sending the issue report. Server replied with statuscode: ")
            + QString::number(response.status.value_or(0))
            + QStringLiteral(". Please check your internet connection or contact us at ") + slackSupportSuffix());
    return false;
}

bool vSlack::sendIssueReport(const QString& email, const std::optional<QString>& name, const QString& description,
    const std::optional<QString>& steps, bool showAlert)
{
    // Delivery itself shows no alert, so it can also be run alone and its result passed to
    // showIssueReportOutcome() later.
    const bool delivered = deliverIssueReport(email, name, description, steps);
    if (showAlert)
        showIssueReportOutcome(delivered);
    return delivered;
}

bool vSlack::deliverIssueReport(const QString& email, const std::optional<QString>& name, const QString& description,
    const std::optional<QString>& steps)
{
    // Clears what an earlier send left, so that an error found afterwards belongs to this one.
    setLastError(std::nullopt);
    const QJsonObject body = issueReportBody(email, name, description, steps);
    for (const QString& endpoint : endpoints()) {
        // A success does not clear the error of an endpoint tried before it: if the first answers
        // 500 and the second 200, this returns true while lastError() still holds the message
        // about 500. When all fail, the last recorded message stays.
        if (post(body, endpoint, true))
            return true;
    }
    return false;
}

void vSlack::showIssueReportOutcome(bool delivered)
{
    // Decided by the argument and not by lastError(), which may hold an error even after a
    // delivery.
    if (delivered) {
        Functions::runModalAlert(localized("We received the issue report and will contact you as soon as "
                                           "possible. Thank you for helping us improve Qorl.",
                                     "message after sending issue report to support"),
            { localized("Ok", "default ok button") }, AlertStyle::informational);
        return;
    }
    // Takes one copy of the error, so the text shown cannot change if another send starts
    // meanwhile.
    if (const std::optional<QString> error = lastError())
        Functions::runModalAlert(*error, { localized("Ok", "default ok button") }, AlertStyle::critical);
}

bool vSlack::sendCrashReport(const QString& comment, const QJsonArray& resources)
{
    setLastError(std::nullopt);
    const QJsonObject body = crashReportBody(comment, resources);
    for (const QString& endpoint : endpoints()) {
        // Runs with reportStatus off: after a failure lastError() is set only if an address was
        // refused or a transfer failed, not when a server merely answered with another status.
        if (post(body, endpoint, false))
            return true;
    }
    return false;
}
