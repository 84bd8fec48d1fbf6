/*
 * Builds a window-modal sheet in which a playlist filter is edited as a list of conditions, and
 * turns what was typed back into a PlaylistPredicate. The constructor creates one row for each
 * condition of the current filter, or a single blank row. Each row's key decides which operators
 * it offers and whether its text is read as a number or kept as text. The widgets hold the edited
 * state until predicate() collects it, while m_rows ties each row's widgets together. The three
 * bottom buttons close the sheet through finishWith(), which keeps the chosen answer.
 */
#include "playlist/ui/StandalonePlaylistFilterWindowController.h"

#include "platform/Localized.h"
#include "widgets/HelpButton.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Start and end are compared as numbers of seconds; conditions on the other keys carry text. The
// operator list, the display of a stored value and its parsing all branch on this.
bool isFilterTimeKey(PlaylistPredicate::Key key)
{
    return key == PlaylistPredicate::Key::start || key == PlaylistPredicate::Key::end;
}

// The order matters: fillOperators() and addRow() fall back to the first entry when an operator is
// not offered for the key, so that is "is" for times and "contains" for text.
std::vector<std::pair<PlaylistPredicate::Operator, QString>> filterOperatorsFor(PlaylistPredicate::Key key)
{
    if (isFilterTimeKey(key))
        return { { PlaylistPredicate::Operator::equals, localized("is", "filter operator") },
            { PlaylistPredicate::Operator::lessThan, localized("is less than", "filter operator") },
            { PlaylistPredicate::Operator::greaterThan, localized("is greater than", "filter operator") } };
    return { { PlaylistPredicate::Operator::contains, localized("contains", "filter operator") },
        { PlaylistPredicate::Operator::equals, localized("is", "filter operator") },
        { PlaylistPredicate::Operator::beginsWith, localized("begins with", "filter operator") } };
}

} // namespace

StandalonePlaylistFilterWindowController::StandalonePlaylistFilterWindowController(
    const std::optional<PlaylistPredicate>& current, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("StandalonePlaylistFilterWindowController"));
    setWindowTitle(localized("Filter playlist", "playlist filter sheet title"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* matchRow = new QHBoxLayout;
    m_match = new QComboBox(this);
    m_match->addItem(localized("All", "playlist filter: every condition"), true);
    m_match->addItem(localized("Any", "playlist filter: one condition"), false);
    matchRow->addWidget(new QLabel(localized("Show items matching", "playlist filter sheet"), this));
    matchRow->addWidget(m_match);
    matchRow->addWidget(new QLabel(localized("of these conditions:", "playlist filter sheet"), this));
    matchRow->addStretch();
    auto* add = new QPushButton(QStringLiteral("+"), this);
    add->setObjectName(QStringLiteral("addRow"));
    add->setToolTip(localized("Add a condition", "playlist filter sheet"));
    matchRow->addWidget(add);
    layout->addLayout(matchRow);
    m_rowsLayout = new QVBoxLayout;
    layout->addLayout(m_rowsLayout);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const std::pair<QString, Response> choices[] = { { localized("Clear filter", "playlist filter sheet button"), clear },
        { localized("Cancel", "playlist filter sheet button"), cancel },
        { localized("Save", "playlist filter sheet button"), save } };
    for (const auto& [title, code] : choices) {
        auto* button = new QPushButton(title, this);
        button->setObjectName(QStringLiteral("filterButton%1").arg(int(code)));
        // A push button in a dialog is auto-default unless told otherwise and would take over
        // Enter when focused; of these three, only Save is made the default.
        button->setAutoDefault(false);
        button->setDefault(code == save);
        // The click handler runs long after the local choices array is gone, so it holds its own
        // copy of the code.
        const Response answer = code;
        connect(button, &QPushButton::clicked, this, [this, answer] { finishWith(answer); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    if (HelpButton* help = HelpButton::placeInCorner(this, QStringLiteral("Standalone playlists")))
        help->setObjectName(QStringLiteral("btnHelp"));
    connect(add, &QPushButton::clicked, this, [this] { addRow(); });

    if (current && !current->conditions.empty()) {
        // The indexes follow the order of the addItem calls above: matchAll false selects index 1,
        // whose data is the false that predicate() reads back.
        m_match->setCurrentIndex(current->matchAll ? 0 : 1);
        for (const auto& condition : current->conditions)
            addRow(condition);
    } else {
        addRow();
    }
}

void StandalonePlaylistFilterWindowController::finishWith(Response response)
{
    // Clear and Cancel both close the dialog as Rejected, so only this value tells them apart. It
    // is set before done(), which emits the dialog's finishing signals.
    m_response = response;
    done(response == save ? QDialog::Accepted : QDialog::Rejected);
}

StandalonePlaylistFilterWindowController::Row& StandalonePlaylistFilterWindowController::addRow(
    const PlaylistPredicate::Condition& condition)
{
    Row row;
    row.row = new QWidget(this);
    auto* layout = new QHBoxLayout(row.row);
    layout->setContentsMargins(0, 0, 0, 0);
    row.key = new QComboBox(row.row);
    row.key->addItem(localized("Name", "playlist filter key"), int(PlaylistPredicate::Key::name));
    row.key->addItem(localized("Comment", "playlist filter key"), int(PlaylistPredicate::Key::comment));
    row.key->addItem(localized("Start (seconds)", "playlist filter key"), int(PlaylistPredicate::Key::start));
    row.key->addItem(localized("End (seconds)", "playlist filter key"), int(PlaylistPredicate::Key::end));
    row.key->addItem(localized("Event", "playlist filter key"), int(PlaylistPredicate::Key::events));
    row.key->setCurrentIndex(row.key->findData(int(condition.key)));
    row.op = new QComboBox(row.row);
    row.value = new QLineEdit(row.row);
    row.value->setMinimumWidth(160);
    auto* remove = new QPushButton(QStringLiteral("\u2212"), row.row);
    remove->setToolTip(localized("Remove this condition", "playlist filter sheet"));
    layout->addWidget(row.key);
    layout->addWidget(row.op);
    layout->addWidget(row.value, 1);
    layout->addWidget(remove);
    m_rowsLayout->addWidget(row.row);
    m_rows.push_back(row);
    Row& added = m_rows.back();
    // The operators depend on the key selected above, so they must be filled before the
    // condition's operator can be looked up. A start condition with "contains" finds no match
    // (-1), and max() turns that into index 0, "is".
    fillOperators(added);
    added.op->setCurrentIndex(std::max(0, added.op->findData(int(condition.op))));
    // Seconds are shown in the user's number format, which predicate() tries first when reading. A
    // condition without a valid value leaves the field empty.
    if (condition.value.isValid())
        added.value->setText(isFilterTimeKey(condition.key) ? QLocale().toString(condition.value.toDouble())
                                                      : condition.value.toString());
    // The handlers identify the row by its widget, since a reference or an index into m_rows could
    // go stale as rows are added and removed.
    QWidget* widget = added.row;
    connect(added.key, &QComboBox::currentIndexChanged, this, [this, widget] {
        for (Row& each : m_rows) {
            if (each.row == widget)
                fillOperators(each);
        }
    });
    connect(remove, &QPushButton::clicked, this, [this, widget] { removeRow(widget); });
    return added;
}

void StandalonePlaylistFilterWindowController::removeRow(QWidget* row)
{
    // The sheet keeps one row to type into.
    if (m_rows.size() <= 1)
        return;
    // The entry leaves m_rows at once, so predicate() no longer sees it. The widget is deleted
    // later because this runs inside the clicked signal of a button it owns.
    std::erase_if(m_rows, [row](const Row& each) { return each.row == row; });
    row->deleteLater();
}

void StandalonePlaylistFilterWindowController::fillOperators(Row& row)
{
    const auto key = PlaylistPredicate::Key(row.key->currentData().toInt());
    // Read before clear() empties the box, so the choice survives a key change when the new key
    // offers it too: "begins with" stays from Name to Comment, but becomes "is" on Start. The
    // blocker hides the index changes in between from listeners.
    const QVariant previous = row.op->currentData();
    const QSignalBlocker blocker(row.op);
    row.op->clear();
    for (const auto& [op, title] : filterOperatorsFor(key))
        row.op->addItem(title, int(op));
    row.op->setCurrentIndex(std::max(0, row.op->findData(previous)));
}

// Gathers the rows from top to bottom. Rows that are blank after trimming, or whose time is not a
// number, are left out without a message.
std::optional<PlaylistPredicate> StandalonePlaylistFilterWindowController::predicate() const
{
    PlaylistPredicate result;
    result.matchAll = m_match->currentData().toBool();
    for (const Row& row : m_rows) {
        const QString text = row.value->text().trimmed();
        if (text.isEmpty())
            continue;
        PlaylistPredicate::Condition condition;
        condition.key = PlaylistPredicate::Key(row.key->currentData().toInt());
        condition.op = PlaylistPredicate::Operator(row.op->currentData().toInt());
        if (isFilterTimeKey(condition.key)) {
            bool ok = false;
            // The user's locale goes first, then the plain C format for text it refuses. The order
            // decides ambiguous input: with German settings "1.234" is 1234 seconds, not 1.234.
            double seconds = QLocale().toDouble(text, &ok);
            if (!ok)
                seconds = text.toDouble(&ok);
            if (!ok)
                continue;
            condition.value = seconds;
        } else {
            condition.value = text;
        }
        result.conditions.push_back(std::move(condition));
    }
    // No usable row means no filter at all, rather than a predicate with an empty condition list;
    // the constructor opens with one blank row for either.
    if (result.conditions.empty())
        return std::nullopt;
    return result;
}
