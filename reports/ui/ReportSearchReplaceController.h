#pragma once

#include "widgets/SearchReplacePanel.h"

#include <QPointer>

class QCheckBox;
class ReportDocument;
class ReportSearchReplace;

// The find and replace panel of the report designer: besides the shared options, only in selection and what is
// searched (label, image and block texts, variables, selectors' custom values). The search lives in the report,
// so it goes on when the panel closes and a panel opened later shows it; only the replacement text is not kept.
// Main thread only.
class ReportSearchReplaceController : public SearchReplacePanel {
    Q_OBJECT
public:
    explicit ReportSearchReplaceController(ReportDocument* document, QWidget* parent = nullptr);

    ReportDocument* document() const { return m_document.data(); }
    QCheckBox* onlyInSelection() const { return m_onlyInSelection; }
    QCheckBox* searchLabel() const { return m_searchLabel; }
    QCheckBox* searchImage() const { return m_searchImage; }
    QCheckBox* searchVPBlocks() const { return m_searchVPBlocks; }
    QCheckBox* searchVariables() const { return m_searchVariables; }
    QCheckBox* searchVariableCustomValues() const { return m_searchVariableCustomValues; }

protected:
    SearchReplace* engine() const override;
    void applyOwnOptions() override;
    void runReplace(const QString& query, const QString& replacement) override;

private:
    ReportSearchReplace* searchReplace() const;

    QPointer<ReportDocument> m_document;
    QCheckBox* m_onlyInSelection = nullptr;
    QCheckBox* m_searchLabel = nullptr;
    QCheckBox* m_searchImage = nullptr;
    QCheckBox* m_searchVPBlocks = nullptr;
    QCheckBox* m_searchVariables = nullptr;
    QCheckBox* m_searchVariableCustomValues = nullptr;
};
