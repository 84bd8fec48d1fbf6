/*
 * Shows the form offered after a crash and turns its input, the crash files and the stored log
 * lines into a report. Whether vSlack has an endpoint decides the mode each time the form is
 * shown: with one, Send posts the report in the background; without one, the form displays the
 * whole report as text to copy. Showing the form fills in the stored name and e-mail, and edits
 * then keep the displayed text current. Sending, copying and cancelling end in the finished()
 * signal, on which the owner is to close the form.
 */
#include "app/ui/CrashHandlerViewController.h"

#include "platform/Localized.h"
#include "platform/ThreadPoolWork.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/QorlLogging.h"
#include "services/vSlack.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

using CrashFormKeys = PreferenceIdentifier::General;

QString crashFormSetting(const char* key)
{
    return Preferences::getString(QString::fromLatin1(key), QString());
}

// A crash file as text: at most the attachment limit, UTF-8 where it is, else Latin-1; null when unreadable.
QJsonValue crashFileContent(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonValue::Null;
    // Reads no more than the limit, so a huge file is cut at its end and does not fill memory.
    const QByteArray bytes = file.read(CrashHandlerViewController::maximumAttachmentBytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() does its work when its result is converted to a QString, so hasError() has a
    // meaning only after this line. Latin-1 is the fallback because it maps every byte to some
    // character and cannot fail.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

// A device's identity, wherever a log line names one: the report leaves it out.
QString withoutDeviceIdentities(const QString& line)
{
    static const QRegularExpression identity(QStringLiteral(
        "(with ID ).*?(?= tried connecting| connected from| for five minutes| replaces its old one|$)"));
    // "Device with ID AB12 connected from here" becomes "Device with ID (left out) connected from
    // here": the match stops before the first known phrase, or at the end of the line if none
    // follows. The copy is needed because replace() changes the string in place.
    QString cleaned = line;
    return cleaned.replace(identity, QStringLiteral("\\1(left out)"));
}

// Lines oldest first, joined by line feeds; the oldest go first when the text would pass the limit.
QString crashLogText(std::vector<QorlLogging> newestFirst, int maximumLines)
{
    std::reverse(newestFirst.begin(), newestFirst.end());
    QStringList lines;
    for (const QorlLogging& entry : newestFirst) {
        if (maximumLines >= 0 && lines.size() >= maximumLines)
            break;
        lines.append(withoutDeviceIdentities(CrashHandlerViewController::logLine(entry)));
    }
    // Each line costs its UTF-8 size plus one byte for the line feed. With a limit of 10, lines of
    // 4, 3 and 2 bytes cost 5 + 4 + 3 = 12; dropping the first leaves 7, and the other two are
    // kept. A single line over the limit leaves an empty text.
    qint64 bytes = 0;
    for (const QString& line : lines)
        bytes += line.toUtf8().size() + 1;
    qsizetype first = 0;
    while (bytes > CrashHandlerViewController::maximumAttachmentBytes && first < lines.size())
        bytes -= lines[first++].toUtf8().size() + 1;
    return lines.mid(first).join(QLatin1Char('\n'));
}

QJsonObject crashAttachment(const QString& fileName, const QJsonValue& content)
{
    return { { QStringLiteral("filename"), fileName }, { QStringLiteral("content"), content } };
}

} // namespace

CrashHandlerViewController::CrashHandlerViewController(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CrashHandlerViewController"));
    const QDateTime created = QDateTime::currentDateTime();
    // send() passes startDate to the log purge, so by default the purge is given the moment this
    // form was created.
    lastLaunchDate = created;
    startDate = created;
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(localized("Quorlane quit unexpectedly the last time it ran. Please tell us what you were "
                                       "doing: the crash report and the recent log lines help the developers fix it.",
                                 "crash window"),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_email = new QLineEdit(this);
    m_email->setObjectName(QStringLiteral("email"));
    form->addRow(localized("Name:", "crash window"), m_name);
    form->addRow(localized("E-mail:", "crash window"), m_email);
    layout->addLayout(form);
    layout->addWidget(new QLabel(localized("What happened?", "crash window"), this));
    m_userDescription = new QPlainTextEdit(this);
    m_userDescription->setObjectName(QStringLiteral("userDescription"));
    m_userDescription->setMinimumSize(420, 140);
    layout->addWidget(m_userDescription);
    m_reportTitle = new QLabel(localized("Report to copy:", "crash window, build without an endpoint"), this);
    // The report box and its title start hidden, and viewDidAppear() shows them when there is no
    // endpoint. Until then refreshReportText() returns early and builds nothing.
    m_reportTitle->hide();
    layout->addWidget(m_reportTitle);
    m_report = new QPlainTextEdit(this);
    m_report->setObjectName(QStringLiteral("reportText"));
    m_report->setReadOnly(true);
    m_report->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_report->setMinimumSize(420, 140);
    m_report->hide();
    layout->addWidget(m_report);
    m_attached = new QLabel(this);
    m_attached->setObjectName(QStringLiteral("attached"));
    m_attached->setWordWrap(true);
    layout->addWidget(m_attached);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setWordWrap(true);
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancelButton = new QPushButton(localized("Cancel", "button cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_sendButton = new QPushButton(localized("Send", "button send issue report"), this);
    m_sendButton->setObjectName(QStringLiteral("sendButton"));
    m_sendButton->setDefault(true);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_sendButton);
    layout->addLayout(buttons);
    // The endpoint is asked for at the click, by the same test that chose the button's label in
    // viewDidAppear().
    connect(m_sendButton, &QPushButton::clicked, this, [this] { vSlack::hasEndpoint() ? send() : copyAndClose(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &CrashHandlerViewController::cancel);
    connect(m_name, &QLineEdit::textChanged, this, &CrashHandlerViewController::refreshReportText);
    connect(m_email, &QLineEdit::textChanged, this, &CrashHandlerViewController::refreshReportText);
    connect(m_userDescription, &QPlainTextEdit::textChanged, this, &CrashHandlerViewController::refreshReportText);
}

void CrashHandlerViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    viewDidAppear();
}

void CrashHandlerViewController::viewDidAppear()
{
    // Setting these texts can fire textChanged and so refreshReportText() before the attachments
    // are read. A hidden report box ignores that call; a visible one is rewritten by the explicit
    // refresh below.
    m_name->setText(crashFormSetting(CrashFormKeys::userName));
    m_email->setText(crashFormSetting(CrashFormKeys::userEmail));
    // Nowhere to send to: the report is text to copy into a message of the user's own, and the file stays where
    // the note says.
    const bool canSend = vSlack::hasEndpoint();
    m_sendButton->setText(canSend ? localized("Send", "button send issue report")
                                  : localized("Copy and Close", "button copy issue report"));
    m_cancelButton->setText(canSend ? localized("Cancel", "button cancel") : localized("Close", "button close"));
    m_note->setVisible(!canSend);
    m_report->setVisible(!canSend);
    m_reportTitle->setVisible(!canSend);
    // Comes after the visibility change and before the refresh, because refreshReportText() skips
    // a hidden box and uses this array. Later keystrokes reuse it, so the files and logs are not
    // read again for each typed letter. With an endpoint it stays empty, and send() reads them
    // itself.
    m_reportAttachments = canSend ? QJsonArray() : reportAttachments(resources);
    refreshReportText();
    m_attached->setVisible(canSend);
    if (canSend)
        m_attached->setText(attachmentSummary(resources));
    if (!canSend) {
        // The folder is taken from the first crash file alone, and is empty when there is none.
        const QString folder = QDir::toNativeSeparators(
            resources.isEmpty() ? QString() : QFileInfo(resources.constFirst()).absolutePath());
        const QString address = vSlack::supportAddress();
        m_note->setText(address.isEmpty()
                ? localized("This copy of Quorlane cannot send crash reports. The crash report is kept in %@.",
                    "crash window, no endpoint, no support address", folder)
                : localized("This copy of Quorlane cannot send crash reports. Please send the crash report from %@ "
                            "to %@.",
                    "crash window, no endpoint", folder, address));
    }
    QWidget* focus = m_userDescription;
    // Focus goes to the first empty field, name before e-mail; with both filled in from the
    // settings, the user can start describing the crash at once.
    if (m_name->text().isEmpty())
        focus = m_name;
    else if (m_email->text().isEmpty())
        focus = m_email;
    focus->setFocus();
}

QString CrashHandlerViewController::logLine(const QorlLogging& entry)
{
    // The literal 0 after the milliseconds pads the fraction to four digits: a time ending in 9
    // seconds and 123 ms is written as 09.1230.
    return QStringLiteral("[") + QLocale().toString(entry.date, QStringLiteral("yyyy-MM-dd HH.mm.ss.zzz"))
        + QStringLiteral("0] [") + entry.type + QStringLiteral("] ") + entry.message;
}

QString CrashHandlerViewController::attachmentSummary(const QStringList& files)
{
    QStringList parts;
    for (const QString& path : files)
        parts.append(QFileInfo(path).fileName());
    // A negative maximum means no cap; with a cap of 100, 130 stored lines count as 100. A count
    // of 0 makes the conditions below false, so an empty log goes unmentioned, just as
    // reportAttachments() leaves it out.
    const auto lines = [](const char* type, int maximum) {
        const qsizetype count = qsizetype(QorlLogging::fetch(QString::fromLatin1(type)).size());
        return maximum >= 0 ? std::min<qsizetype>(count, maximum) : count;
    };
    if (const qsizetype count = lines("system", -1))
        parts.append(localized("the system log (%@ lines)", "crash window attachment", QString::number(count)));
    if (const qsizetype count = lines("internal", maximumInternalLines))
        parts.append(localized("the program's log (%@ lines)", "crash window attachment", QString::number(count)));
    return localized("Sent with the report: %@. Device identities in the logs are left out.",
        "crash window, what is attached", parts.join(QStringLiteral(", ")));
}

QJsonArray CrashHandlerViewController::reportAttachments(const QStringList& files)
{
    QJsonArray attachments;
    // An unreadable file still gets its entry, with null as the content, so the report shows that
    // the file was expected. Empty logs, by contrast, add no entry.
    for (const QString& path : files)
        attachments.append(crashAttachment(QFileInfo(path).fileName(), crashFileContent(path)));
    const std::vector<QorlLogging> system = QorlLogging::fetch(QStringLiteral("system"));
    if (!system.empty())
        attachments.append(crashAttachment(QStringLiteral("system.log"), crashLogText(system, -1)));
    const std::vector<QorlLogging> internal = QorlLogging::fetch(QStringLiteral("internal"));
    if (!internal.empty())
        attachments.append(
            crashAttachment(QStringLiteral("internal.log"), crashLogText(internal, maximumInternalLines)));
    return attachments;
}

void CrashHandlerViewController::refreshReportText()
{
    // isVisibleTo() tells whether the box would show once this form does, so the text is also
    // built while the form itself is not yet on screen; isVisible() would be false then.
    if (!m_report->isVisibleTo(this))
        return;
    // What Send would post: a typed name or e-mail is stored first, an empty one leaves the stored value.
    QJsonObject body = vSlack::crashReportBody(m_userDescription->toPlainText(), m_reportAttachments);
    if (!m_name->text().isEmpty())
        body[QStringLiteral("name")] = m_name->text();
    if (!m_email->text().isEmpty())
        body[QStringLiteral("email")] = m_email->text();
    m_report->setPlainText(vSlack::crashReportText(body));
}

void CrashHandlerViewController::storeSender() const
{
    // An empty field is skipped, so clearing the name does not erase the stored one; it comes back
    // the next time the form is shown.
    if (!m_name->text().isEmpty())
        Preferences::set(QString::fromLatin1(CrashFormKeys::userName), m_name->text());
    if (!m_email->text().isEmpty())
        Preferences::set(QString::fromLatin1(CrashFormKeys::userEmail), m_email->text());
}

void CrashHandlerViewController::copyAndClose()
{
    // The box already holds the current text, since each change to the name, e-mail or description
    // rebuilds it.
    QGuiApplication::clipboard()->setText(m_report->toPlainText());
    storeSender();
    emit finished();
}

void CrashHandlerViewController::send()
{
    // The user never waits: the report is built after the window has closed and sent in the background.
    const QString description = m_userDescription->toPlainText();
    const QStringList files = resources;
    const QDateTime start = startDate;
    storeSender();
    // The timer's context is the application, not this form, and the closure holds copies, so the
    // work still runs if the form is deleted on finished(). A delay of 0 puts it off until control
    // returns to the event loop, after the signal below has been emitted.
    QTimer::singleShot(0, QCoreApplication::instance(), [description, files, start] {
        const QJsonArray attachments = reportAttachments(files);
        // The purge must follow the reading of the attachments, or it could remove log lines meant
        // for the report. Both run on the application's thread; only the sending moves to the
        // thread pool.
        QorlLogging::purge(start);
        startOnThreadPool([description, attachments] { vSlack::sendCrashReport(description, attachments); });
    });
    emit finished();
}

void CrashHandlerViewController::cancel()
{
    // The question is asked only when a report could have been sent. Declining returns without
    // finished(), so the user can go on with the form. A name or e-mail typed here is not stored
    // on this path.
    if (vSlack::hasEndpoint()
        && !Functions::confirm(localized("Are you sure you do not want to send the crash report? If you do not send "
                                         "this information, the developers might not be aware of this issue.",
            "crash window")))
        return;
    emit finished();
}
