/*
 * Loads a report file into the Report it holds, writes that report back, and leaves its windows to
 * ReportWindows. Opening and reverting both read the bytes and pass them to readReport, which
 * checks and parses them before it touches the report. Three flags steer the rest: m_shouldSave
 * turns saves into no-ops during a load, m_revertFailed blocks saves after a failed revert, and
 * m_isClosing stops autosaving and the variables window. Closing takes the report apart and drops
 * it, after which the methods that need it return an error or do nothing.
 */
#include "reports/ReportDocument.h"

#include "platform/AlertStyle.h"
#include "platform/DocumentController.h"
#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportFile.h"
#include "reports/ReportItem.h"
#include "reports/ReportWindows.h"
#include "services/DamagedFileCopy.h"
#include "services/Functions.h"
#include "services/Logging.h"

#include <QFileInfo>

ReportDocument::ReportDocument(QObject* parent)
    : Document(parent)
    , m_report(Report::create(this))
{
    // revert passes this type back to readReport, which refuses any other.
    setFileType(QString::fromLatin1(typeName));
}

ReportDocument::~ReportDocument()
{
    // close() has already torn down and dropped the report if it ran; this covers a document
    // destroyed without it.
    if (m_report)
        m_report->tearDown();
    logInternal(QStringLiteral("deinit"), QStringLiteral("ReportDocument"));
}

// A file that cannot be read returns before anything has changed. A file of the right type that
// fails to parse, or whose load is declined, returns its error without closing the document here.
std::optional<Error> ReportDocument::readFromUrl(const QString& path, const QString& typeName)
{
    Expected<QByteArray> data = ReportFile::readBytes(path);
    if (!data)
        return data.error();
    std::optional<Error> error = readReport(*data, typeName, path);
    // A file that is empty or of another type leaves nothing to show.
    if (error && (data->isEmpty() || typeName != QLatin1String(ReportDocument::typeName)))
        close();
    return error;
}

// The refusals come in order: empty data, wrong type, unparsable content, read-only form, no
// report. Up to that point the report, the undo stack and the flags are untouched, so a refused
// file changes nothing in them.
std::optional<Error> ReportDocument::readReport(const QByteArray& data, const QString& typeName, const QString& path)
{
    if (data.isEmpty())
        return DocumentFailure(DocumentError::FileIsEmpty);
    if (typeName != QLatin1String(ReportDocument::typeName))
        return DocumentFailure(DocumentError::UnknownFileType);
    Expected<ReportFile::Contents> contents = ReportFile::parse(data);
    if (!contents)
        return contents.error();
    if (contents->form == ReportFile::Form::readOnly) {
        // Read-only copies are for the reports panels; the designer never opens them.
        Functions::runModalAlert(localizedDescription(DocumentError::ReadOnlyFile),
            { localized("Ok", "default ok button") }, AlertStyle::warning);
        // The user has just seen the alert, so the error is marked as shown before it goes back to
        // the caller.
        DocumentFailure refused(DocumentError::ReadOnlyFile);
        refused.markShown();
        return refused;
    }
    if (!m_report)
        return DocumentFailure(DocumentError::CanNotCreateFile);

    // A save that arrives while the load runs finishes without an error and writes nothing, so a
    // half-loaded report cannot replace the file.
    m_shouldSave = false;
    UndoManager* undo = undoManager();
    if (undo->isUndoRegistrationEnabled())
        undo->removeAllActions();
    // Filling the report must not become undoable steps. Registration is enabled again before the
    // outcome is looked at, so a declined load does not leave undo switched off.
    undo->disableUndoRegistration();
    // For otherJson the load is skipped and counts as a success, which leaves the report as it
    // was.
    const bool loaded = contents->form == ReportFile::Form::otherJson || m_report->load(contents->dictionary);
    undo->enableUndoRegistration();
    m_shouldSave = true;
    if (!loaded) {
        // The analyst declined a newer report: the document does not open.
        DocumentFailure declined(DocumentError::Cancelled);
        declined.markShown();
        return declined;
    }
    // A successful read lifts the block on saving that a failed revert set.
    m_revertFailed = false;
    updateChangeCount(ChangeType::changeCleared);
    // Told last, when saving and undo work again and the change count is cleared, because the
    // alert is modal.
    if (const int leftOut = m_report->itemsLeftOut(); leftOut > 0)
        tellItemsLeftOut(leftOut, data, path);
    return std::nullopt;
}

void ReportDocument::tellItemsLeftOut(int count, const QByteArray& data, const QString& path)
{
    const QFileInfo file(path);
    const QString items = count == 1 ? localized("1 item", "what a damaged report file lost")
                                     : localized("%@ items", "what a damaged report file lost", QString::number(count));
    QString message = localized("The report “%@” is damaged: %@ could not be read and were left out. Their kind is "
                                "unknown or one of their values is no value of its kind.",
        "message when a damaged report file was read in part", file.fileName(), items);
    // The bytes as they were read are kept beside the file, since the report in memory no longer
    // holds the items left out and a save would write it without them.
    if (!isReadOnly()) {
        const Expected<QString> copy
            = DamagedFileCopy::keep(file.absolutePath(), file.fileName(), data, ReportFile::maximumFileSize);
        if (!copy)
            logInternal(QStringLiteral("ReportDocument"),
                QStringLiteral("No copy of the damaged %1 was kept: %2").arg(path, copy.error().localizedDescription()));
        // Whether or not a copy could be kept, the outcome goes into the same message; a failure
        // is logged as well.
        message += QLatin1Char(' ') + DamagedFileCopy::told(copy);
    }
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::warning);
}

Expected<QByteArray> ReportDocument::dataOfType(const QString& typeName)
{
    return writeReport(typeName);
}

// A failure to produce the data is shown here and marked as shown. After close() there is no
// report, and the call fails without an alert.
Expected<QByteArray> ReportDocument::writeReport(const QString& typeName)
{
    if (typeName != QLatin1String(ReportDocument::typeName) || !m_report)
        return Error(DocumentFailure(DocumentError::CanNotCreateFile));
    Expected<QByteArray> data = m_report->data();
    if (!data) {
        Functions::runModalAlert(
            data.error().localizedDescription(), { localized("Ok", "default ok button") }, AlertStyle::warning);
        Error shown = data.error();
        shown.markShown();
        return shown;
    }
    return data;
}

void ReportDocument::saveTo(
    const QString& path, const QString& typeName, SaveOperation operation, SaveCompletion completion)
{
    if (!m_shouldSave) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    // revert empties the report before it reads the file, so after a failure the memory holds less
    // than the file does. The block lasts until a later read succeeds.
    if (m_revertFailed) {
        if (completion)
            completion(Error(localized("The report “%@” is not saved: its file could not be read again, so saving "
                                       "now would replace it with an empty report.",
                "report document", displayName())));
        return;
    }
    Document::saveTo(
        path, typeName, operation, [this, completion = std::move(completion)](const std::optional<Error>& error) {
            // The notification goes out only after a successful save, and before the caller's
            // completion runs.
            if (!error)
                NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::savedReport), this);
            if (completion)
                completion(error);
        });
}

void ReportDocument::scheduleAutosaving()
{
    if (!m_isClosing)
        Document::scheduleAutosaving();
}

// Returns to the file's content, dropping what is in memory first. Any error, a declined load
// included, leaves the report empty and sets m_revertFailed, so that saveTo refuses to write. It
// calls readReport directly, so an empty file does not close the document as it would in
// readFromUrl.
std::optional<Error> ReportDocument::revert()
{
    if (fileUrl().isEmpty())
        return DocumentFailure(DocumentError::FileDoesNotExists);
    if (!m_report)
        return DocumentFailure(DocumentError::CanNotCreateFile);
    m_report->tearDown();
    Expected<QByteArray> data = ReportFile::readBytes(fileUrl());
    std::optional<Error> error = data ? readReport(*data, fileType(), fileUrl()) : std::optional<Error>(data.error());
    m_revertFailed = error.has_value();
    return error;
}

// Passes on the file's path and the display name, not the report in memory, so a document that was
// never saved cannot be duplicated.
Expected<std::shared_ptr<Document>> ReportDocument::duplicate()
{
    if (fileUrl().isEmpty())
        return Error(DocumentFailure(DocumentError::FileDoesNotExists));
    return DocumentController::shared().duplicateDocument(fileUrl(), displayName());
}

// Exports the current report in the read-only form that readReport refuses to open. Errors go back
// to the caller without an alert, unlike in writeReport.
std::optional<Error> ReportDocument::saveReadOnlyCopy(const QString& path)
{
    if (!m_report)
        return DocumentFailure(DocumentError::CanNotCreateFile);
    Expected<QByteArray> json = m_report->data();
    if (!json)
        return json.error();
    Expected<QByteArray> enciphered = ReportFile::readOnlyData(*json);
    if (!enciphered)
        return enciphered.error();
    return ReportFile::write(path, *enciphered, QFileInfo(path).fileName());
}

// A report called "Final" gives "Final read-only", with the suffix in the user's language.
QString ReportDocument::readOnlyCopyName() const
{
    QString name = displayName();
    if (name.isEmpty())
        name = localized("Report", "report document");
    return name + QStringLiteral(" ") + localized("read-only", "report document");
}

void ReportDocument::makeWindowControllers()
{
    if (ReportWindows* windows = ReportWindows::shared())
        windows->makeWindowControllers(*this);
}

void ReportDocument::showWindows()
{
    if (ReportWindows* windows = ReportWindows::shared())
        windows->showWindows(*this);
}

void ReportDocument::canClose(std::function<void(bool shouldClose)> completion)
{
    ReportWindows* windows = ReportWindows::shared();
    // When the windows take over the question, nothing more happens here. The completion is passed
    // without moving it, because it is still needed below if they decline.
    if (windows && windows->askToSaveChanges(*this, completion))
        return;
    Document::canClose(std::move(completion));
}

namespace {

// One presenter serves all documents. As a local static it is built on first use, so it can be set
// at any point of startup.
ReportDocument::VariablesPresenter& reportVariablesPresenter()
{
    static ReportDocument::VariablesPresenter presenter;
    return presenter;
}

} // namespace

void ReportDocument::setVariablesPresenter(VariablesPresenter presenter)
{
    reportVariablesPresenter() = std::move(presenter);
}

void ReportDocument::variablesShow(QWidget* window)
{
    if (m_isClosing || !m_report || !reportVariablesPresenter())
        return;
    // The presenter receives the window from the previous call, if there is one, and what it
    // returns is kept for the next call and for close().
    m_variableWindowController = reportVariablesPresenter()(*this, m_variableWindowController.data(), window);
}

void ReportDocument::close()
{
    if (m_isClosing)
        return;
    // Set before anything is taken apart: a nested close() returns at once, and no autosave or
    // variables window can start from here on.
    m_isClosing = true;
    // The variables window shows this report: it goes before the report is taken apart.
    if (m_variableWindowController)
        delete m_variableWindowController.data();
    Document::close();
    // The report is torn down only after the base class has closed, so it is still there while
    // Document::close runs.
    if (m_report) {
        m_report->tearDown();
        m_report.reset();
    }
}
