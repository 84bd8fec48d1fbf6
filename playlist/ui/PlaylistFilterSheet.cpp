/*
 * Edits a playlist filter as a list of rule rows, each with a key, an operator and a value.
 * setPredicate turns a filter into rows and predicate() reads the rows back; in between, the
 * widgets themselves hold the rules. Item data in the combo boxes carries the enum values, so the
 * translated titles never need to be parsed. The buttons store the chosen response before the
 * dialog finishes.
 */
#include "playlist/ui/PlaylistFilterSheet.h"

#include "platform/Localized.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>

namespace {

using SheetKey = PlaylistPredicate::Key;
using SheetOperator = PlaylistPredicate::Operator;

// Both the operator list and the reading of the value depend on this test, so a key added here
// gets the seconds operators and has its text parsed as a number.
bool isTimeRuleKey(SheetKey key)
{
    return key == SheetKey::start || key == SheetKey::end;
}

QString sheetText(const char* text)
{
    return localized(text, "playlist filter sheet");
}

} // namespace

PlaylistFilterSheet::PlaylistFilterSheet(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("playlistFilterSheet"));
    setWindowTitle(sheetText("Filter playlist"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* matchLine = new QHBoxLayout;
    matchLine->addWidget(new QLabel(sheetText("Show the items that match"), this));
    m_match = new QComboBox(this);
    // The item data is the predicate's matchAll flag. setPredicate selects by position, so "all"
    // has to stay at index 0 and "any" at index 1.
    m_match->addItem(sheetText("all of these rules"), true);
    m_match->addItem(sheetText("any of these rules"), false);
    matchLine->addWidget(m_match);
    matchLine->addStretch();
    auto* add = new QToolButton(this);
    add->setObjectName(QStringLiteral("addRule"));
    add->setText(QStringLiteral("+"));
    connect(add, &QToolButton::clicked, this, [this] { addRow(); });
    matchLine->addWidget(add);
    layout->addLayout(matchLine);
    // Rows get a layout of their own, so added ones line up between the match line and the stretch
    // above the buttons.
    m_rowsLayout = new QVBoxLayout;
    layout->addLayout(m_rowsLayout);
    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, Response> choices[]
        = { { QT_TRANSLATE_NOOP("sheet", "Clear filter"), clear }, { QT_TRANSLATE_NOOP("sheet", "Cancel"), cancel },
              { QT_TRANSLATE_NOOP("sheet", "Save"), save } };
    buttons->addStretch();
    for (const auto& [title, code] : choices) {
        auto* button = new QPushButton(sheetText(title), this);
        button->setObjectName(QStringLiteral("filterButton%1").arg(int(code)));
        button->setDefault(code == save);
        // The lambda keeps its own copy, since the choices array is gone once the constructor
        // returns.
        const Response answer = code;
        connect(button, &QPushButton::clicked, this, [this, answer] { finishWith(answer); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    resize(560, 220);
}

void PlaylistFilterSheet::finishWith(Response response)
{
    // Set before done(), which emits the dialog's finished signals, so their receivers can already
    // read it. Clear and cancel both end as Rejected; only this value tells them apart.
    m_response = response;
    done(response == save ? QDialog::Accepted : QDialog::Rejected);
}

void PlaylistFilterSheet::setPredicate(const std::optional<PlaylistPredicate>& predicate)
{
    // The loop ends because removeRow takes the row out of m_rows at once, though its widget is
    // deleted later.
    while (!m_rows.empty())
        removeRow(m_rows.back().widget);
    m_match->setCurrentIndex(predicate && !predicate->matchAll ? 1 : 0);
    if (predicate) {
        for (const auto& condition : predicate->conditions)
            addRow(condition);
    }
    // Without conditions one blank row is offered for typing; left blank, it adds nothing to
    // predicate().
    if (m_rows.empty())
        addRow();
}

PlaylistFilterSheet::Row& PlaylistFilterSheet::addRow(const PlaylistPredicate::Condition& condition)
{
    Row row;
    row.widget = new QWidget(this);
    auto* line = new QHBoxLayout(row.widget);
    line->setContentsMargins(0, 0, 0, 0);
    row.key = new QComboBox(row.widget);
    const std::pair<const char*, SheetKey> keys[] = { { QT_TRANSLATE_NOOP("sheet", "Name"), SheetKey::name },
        { QT_TRANSLATE_NOOP("sheet", "Comment"), SheetKey::comment },
        { QT_TRANSLATE_NOOP("sheet", "Start"), SheetKey::start }, { QT_TRANSLATE_NOOP("sheet", "End"), SheetKey::end },
        { QT_TRANSLATE_NOOP("sheet", "Events"), SheetKey::events } };
    for (const auto& [title, key] : keys)
        row.key->addItem(sheetText(title), int(key));
    // Selected before the change handler is connected, so the handler does not run for a
    // half-built row; the operators are filled directly further down.
    row.key->setCurrentIndex(row.key->findData(int(condition.key)));
    row.op = new QComboBox(row.widget);
    row.value = new QLineEdit(condition.value.toString(), row.widget);
    row.value->setObjectName(QStringLiteral("ruleValue"));
    auto* remove = new QToolButton(row.widget);
    remove->setText(QStringLiteral("−"));
    line->addWidget(row.key);
    line->addWidget(row.op);
    line->addWidget(row.value, 1);
    line->addWidget(remove);
    m_rowsLayout->addWidget(row.widget);
    m_rows.push_back(row);
    fillOperators(m_rows.back(), condition.op);
    // The handlers know their row by its widget, not by a reference or index, because a row's
    // place in m_rows can shift when others are removed.
    QWidget* widget = row.widget;
    connect(row.key, &QComboBox::currentIndexChanged, this, [this, widget] {
        for (Row& each : m_rows) {
            // The operator chosen so far is passed on and survives if the new key offers it: from
            // Name to Start, "is" stays equals, while "contains" gives way to the first entry, "is
            // (seconds)".
            if (each.widget == widget)
                fillOperators(each, SheetOperator(each.op->currentData().toInt()));
        }
    });
    connect(remove, &QToolButton::clicked, this, [this, widget] { removeRow(widget); });
    return m_rows.back();
}

void PlaylistFilterSheet::removeRow(QWidget* widget)
{
    std::erase_if(m_rows, [widget](const Row& row) { return row.widget == widget; });
    // The call may come from the click of the remove button inside this widget, so deleting it at
    // once would destroy the sender during its own signal. Hiding it makes the row disappear
    // without waiting for the deletion.
    widget->deleteLater();
    widget->hide();
}

void PlaylistFilterSheet::fillOperators(Row& row, SheetOperator selected)
{
    const bool time = isTimeRuleKey(SheetKey(row.key->currentData().toInt()));
    std::vector<std::pair<const char*, SheetOperator>> operators;
    if (time) {
        operators = { { QT_TRANSLATE_NOOP("sheet", "is (seconds)"), SheetOperator::equals },
            { QT_TRANSLATE_NOOP("sheet", "is before (seconds)"), SheetOperator::lessThan },
            { QT_TRANSLATE_NOOP("sheet", "is after (seconds)"), SheetOperator::greaterThan } };
    } else {
        operators = { { QT_TRANSLATE_NOOP("sheet", "contains"), SheetOperator::contains },
            { QT_TRANSLATE_NOOP("sheet", "is"), SheetOperator::equals },
            { QT_TRANSLATE_NOOP("sheet", "begins with"), SheetOperator::beginsWith } };
    }
    // Clearing and refilling would otherwise send index changes for selections that last only
    // until the right one is set.
    const QSignalBlocker blocker(row.op);
    row.op->clear();
    for (const auto& [title, op] : operators)
        row.op->addItem(sheetText(title), int(op));
    // An operator missing from the new list gives -1, and the first entry is taken so that a row
    // is never left without an operator.
    const int found = row.op->findData(int(selected));
    row.op->setCurrentIndex(found < 0 ? 0 : found);
}

// Rows without a usable value are skipped, and nothing is returned when no condition remains. Two
// rows, Name contains "goal" and a blank one, give a predicate with a single condition.
std::optional<PlaylistPredicate> PlaylistFilterSheet::predicate() const
{
    PlaylistPredicate predicate;
    predicate.matchAll = m_match->currentData().toBool();
    for (const Row& row : m_rows) {
        // Trimming makes a value of spaces count as blank, and text values lose their outer
        // spaces.
        const QString text = row.value->text().trimmed();
        if (text.isEmpty())
            continue;
        PlaylistPredicate::Condition condition;
        condition.key = SheetKey(row.key->currentData().toInt());
        condition.op = SheetOperator(row.op->currentData().toInt());
        if (isTimeRuleKey(condition.key)) {
            // Seconds as the analyst types them, with a point or the locale's separator.
            bool ok = false;
            double seconds = QLocale().toDouble(text, &ok);
            if (!ok)
                seconds = text.toDouble(&ok);
            // Text that is no number drops the rule silently; otherwise the failed conversion's 0
            // would be taken as a time.
            if (!ok)
                continue;
            // Time keys store a double and the others a string, so the type of the value follows
            // from the key.
            condition.value = seconds;
        } else {
            condition.value = text;
        }
        predicate.conditions.push_back(condition);
    }
    if (predicate.conditions.empty())
        return std::nullopt;
    return predicate;
}
