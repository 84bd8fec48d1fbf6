#pragma once

#include <QLineEdit>
#include <QStringList>

#include <memory>
#include <vector>

class HighlightVariable;
class QContextMenuEvent;
class QMenu;

// A text field whose context menu offers variable names while it is edited; choosing one inserts "[name]" over
// the selection or at the cursor. The owner fills both lists; the menu is built anew on every request.
class VariableTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit VariableTextField(QWidget* parent = nullptr);

    const QStringList& globalVariables() const { return m_globalVariables; }
    void setGlobalVariables(QStringList names) { m_globalVariables = std::move(names); }
    const std::vector<std::shared_ptr<HighlightVariable>>& variables() const { return m_variables; }
    void setVariables(std::vector<std::shared_ptr<HighlightVariable>> variables) { m_variables = std::move(variables); }

    // The field's standard menu with the variable submenus appended; the caller owns it.
    QMenu* makeContextMenu();
    // Inserts the token of `name` while the field is being edited (has the focus); otherwise nothing.
    void addVariableToText(const QString& name);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QStringList m_globalVariables;
    std::vector<std::shared_ptr<HighlightVariable>> m_variables;
};
