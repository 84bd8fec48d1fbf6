/*
 * Builds the peer tables and port fields of the preferences panes, each a child of the pane passed
 * in, with its look and limits already set.
 */
#include "webserver/ui/PreferencesPeerFields.h"

#include "widgets/PreferenceBinding.h"

#include <QHeaderView>
#include <QSpinBox>
#include <QTableWidget>

QTableWidget* makePeerTable(QWidget* pane, const char* name, const QStringList& columns)
{
    auto* table = new QTableWidget(0, int(columns.size()), pane);
    table->setObjectName(QLatin1String(name));
    table->setHorizontalHeaderLabels(columns);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // A one-column table has no section 1 to size.
    if (columns.size() > 1)
        table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table->setMinimumSize(440, 120);
    return table;
}

QSpinBox* makePortField(QWidget* pane, const char* name, const char* setting, int registered)
{
    auto* field = new QSpinBox(pane);
    field->setObjectName(QLatin1String(name));
    field->setRange(1, 65535);
    // The spin box alone would clamp a stored 70000 to 65535; this mapping turns it, like 0, into
    // `registered`, while 8080 stays 8080.
    bindSpinBox(field, QString::fromLatin1(setting),
        [registered](int wanted) { return wanted >= 1 && wanted <= 65535 ? wanted : registered; });
    return field;
}
