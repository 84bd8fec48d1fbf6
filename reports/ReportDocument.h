#pragma once

#include "platform/Document.h"
#include "platform/Expected.h"
#include "reports/ReportItemChartType.h"
#include "reports/ReportItemShapeType.h"

#include <QByteArray>
#include <QPointer>

#include <functional>
#include <memory>

class QMimeData;
class QWidget;
class Report;

// The document of the report designer: a "Qorlreport" file and the report it edits. It autosaves in place, reads
// only its own type, opens a file whose JSON is no object as an empty clean report, and refuses read-only
// (enciphered) copies with an alert. A save that ends without error posts "savedReport" with the document as
// object; a failed one keeps the document edited. Main thread only.
class ReportDocument : public Document {
    Q_OBJECT
public:
    static constexpr const char* typeName = "Qorl Report";
    static constexpr const char* fileExtension = "Qorlreport";

    explicit ReportDocument(QObject* parent = nullptr);
    ~ReportDocument() override;

    // Null once the document has closed.
    const std::shared_ptr<Report>& report() const { return m_report; }

    std::optional<Error> readFromUrl(const QString& path, const QString& typeName) override;
    Expected<QByteArray> dataOfType(const QString& typeName) override;
    // Reads the bytes of the file at `path` into the report (the open, the revert); the type must be this
    // document's. Items left out are told, and the file as it was is kept beside it first: the next save, in
    // place, writes the report without them.
    std::optional<Error> readReport(const QByteArray& data, const QString& typeName, const QString& path);
    // The report's JSON text; an alert says why it could not be made.
    Expected<QByteArray> writeReport(const QString& typeName);

    // A save asked for while a file is read writes nothing and reports success; one after a failed revert is
    // refused until a read succeeds, so the emptied report never replaces the file.
    void saveTo(
        const QString& path, const QString& typeName, SaveOperation operation, SaveCompletion completion) override;
    bool autosavesInPlace() const override { return true; }
    void scheduleAutosaving() override;
    bool shouldSave() const { return m_shouldSave; }

    // Empties the report, then reads its file again; on failure the report stays empty and unsaveable.
    std::optional<Error> revert();
    // A new untitled copy of the document's file, opened by the shared controller; FileDoesNotExists without one.
    Expected<std::shared_ptr<Document>> duplicate();

    // Writes the enciphered copy at `path`; the document, its file and its state stay as they are. On failure no
    // file is left at `path` and the error says why.
    std::optional<Error> saveReadOnlyCopy(const QString& path);
    // The proposed name of the copy: the display name (or "Report") and " read-only".
    QString readOnlyCopyName() const;

    // --- variables window: made by the installed presenter on first use, closed with the document
    // The presenter makes (when `existing` is null) or refreshes and shows the window on `window` (the designer
    // window; null: the active one); it answers the window.
    using VariablesPresenter = std::function<QObject*(ReportDocument& document, QObject* existing, QWidget* window)>;
    static void setVariablesPresenter(VariablesPresenter presenter);
    // Nothing without a presenter or once the document closes.
    void variablesShow(QWidget* window = nullptr);
    QObject* variableWindowController() const { return m_variableWindowController.data(); }

    // --- the designer's commands (ReportDocumentCommands.cpp); none does anything once the document has closed
    void selectAll();
    // The selected items onto the clipboard in stack order; without a selection the clipboard keeps what it has.
    void copy();
    // Copies, then removes every selected item, one "remove item" step each.
    void cut();
    // The clipboard's report items, each a "paste item" step, and only they selected afterwards. Without items, its
    // last readable picture becomes a new image item ("add item") 200 points on its longer side.
    void paste();
    void paste(const QMimeData& mime);
    // A new item at the first free place, selected alone, one "add item" step each.
    void addChart(ReportItemChartType type);
    void addShape(ReportItemShapeType shape);
    void addDefaultLabel();
    void addVariableSelector();
    // An image item without a picture.
    void addImage();

    // Through the installed ReportWindows: the designer window, and the question before an edited report closes.
    void makeWindowControllers() override;
    void showWindows() override;
    void canClose(std::function<void(bool shouldClose)> completion) override;
    // Once: closes the windows, then tears the report down and lets it go.
    void close() override;
    bool isClosing() const { return m_isClosing; }

private:
    void tellItemsLeftOut(int count, const QByteArray& data, const QString& path);
    std::shared_ptr<Report> m_report;
    QPointer<QObject> m_variableWindowController;
    bool m_isClosing = false;
    bool m_shouldSave = true;
    bool m_revertFailed = false;
};
