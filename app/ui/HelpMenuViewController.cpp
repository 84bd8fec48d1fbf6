/*
 * Shows the manual's outline as a tree and reports a chosen topic as a page, a location and a
 * zoom. Both a change of the current row and selectTopic lead to moveTo, which emits
 * topicSelected. The flag m_quiet keeps a selection made in code from moving the manual by itself.
 */
#include "app/ui/HelpMenuViewController.h"

#include "widgets/InterfaceIdentifier.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPdfBookmarkModel>
#include <QTreeView>
#include <QVBoxLayout>

HelpMenuViewController::HelpMenuViewController(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HelpMenuViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_outline = new QPdfBookmarkModel(this);
    m_menuView = new QTreeView(this);
    m_menuView->setObjectName(QLatin1String(InterfaceIdentifier::Cell::helpMenuItem));
    m_menuView->setHeaderHidden(true);
    m_menuView->setModel(m_outline);
    m_menuView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_menuView->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_menuView);
    // Connected after setModel, because the view gets a new selection model with each model it is
    // given.
    connect(
        m_menuView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
            if (!m_quiet)
                moveTo(current);
        });
}

void HelpMenuViewController::setDocument(QPdfDocument* document)
{
    m_outline->setDocument(document);
    m_menuView->expandAll();
}

void HelpMenuViewController::selectTopic(const QModelIndex& entry, bool moveManual)
{
    if (!entry.isValid())
        return;
    m_menuView->expandAll();
    // The flag silences only this class's handler, so the tree still hears of the change and draws
    // the new row. moveTo below then runs once or not at all, as moveManual says.
    m_quiet = true;
    m_menuView->selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    m_quiet = false;
    m_menuView->scrollTo(entry);
    // Also when the row was already the current one.
    if (moveManual)
        moveTo(entry);
}

void HelpMenuViewController::moveTo(const QModelIndex& entry)
{
    if (!entry.isValid())
        return;
    const QVariant page = entry.data(int(QPdfBookmarkModel::Role::Page));
    // An entry without a destination does nothing.
    if (!page.isValid() || page.toInt() < 0)
        return;
    emit topicSelected(page.toInt(), entry.data(int(QPdfBookmarkModel::Role::Location)).toPointF(),
        entry.data(int(QPdfBookmarkModel::Role::Zoom)).toReal());
}
