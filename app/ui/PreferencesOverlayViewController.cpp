/*
 * Edits how the overlay labels look and which events it shows. One table drives the check boxes
 * and colour wells: the constructor names each widget after its preference key, and viewDidLoad
 * finds it by that name to bind it. The event names live in m_events, with the list widget as its
 * picture: every change goes to m_events and from there to Preferences, and reloadEvents redraws
 * the rows. Row n of the widget is therefore entry n of m_events, which removing and renaming rely
 * on.
 */
#include "app/ui/PreferencesOverlayViewController.h"

#include "platform/Localized.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/ui/PopUpSelection.h"
#include "widgets/ColorWell.h"
#include "widgets/PreferenceBinding.h"
#include "widgets/PreferencesPaneLayout.h"
#include "widgets/SkinnedAlerts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
using OverlayKeys = PreferenceIdentifier::Overlay;

// One row of the grid: a check box and two colour wells. A further entry in the table below gets
// its widgets and its bindings without other changes here, provided its keys are not used by
// another entry, since the keys are also object names.
struct OverlayLabel {
    const char* title;
    const char* enabledKey;
    const char* textColorKey;
    const char* backgroundColorKey;
};
const OverlayLabel overlayLabels[] = {
    { "Highlight name", OverlayKeys::Highlight::overlayHighlightEnabled,
        OverlayKeys::Highlight::overlayHighlightTextColor, OverlayKeys::Highlight::overlayHighlightBackgroundColor },
    { "Events", OverlayKeys::Event::overlayEventEnabled, OverlayKeys::Event::overlayEventTextColor,
        OverlayKeys::Event::overlayEventBackgroundColor },
    { "Comment", OverlayKeys::Comment::overlayCommentEnabled, OverlayKeys::Comment::overlayCommentTextColor,
        OverlayKeys::Comment::overlayCommentBackgroundColor },
};

ColorWell* makeOverlayWell(QWidget* parent, const char* key, const QString& toolTip)
{
    auto* well = new ColorWell(Qt::black, parent);
    well->setObjectName(QLatin1String(key));
    well->setFixedSize(56, 26);
    well->setToolTip(toolTip);
    return well;
}
} // namespace

PreferencesOverlayViewController::PreferencesOverlayViewController(QWidget* parent)
    : PreferencesPane(parent)
{
    setObjectName(QStringLiteral("PreferencesOverlayViewController"));
    setWindowTitle(localized("Overlay", "preferences pane title"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->addWidget(new QLabel(localized("Text", "preferences overlay column"), this), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel(localized("Background", "preferences overlay column"), this), 0, 2, Qt::AlignHCenter);
    // Row 0 holds the column headings, so the three labels take rows 1 to 3. Column 3 is empty and
    // takes the spare width, which keeps the wells next to their labels.
    int row = 1;
    for (const OverlayLabel& label : overlayLabels) {
        auto* enabled = new QCheckBox(localized(label.title, "preferences overlay label"), this);
        enabled->setObjectName(QLatin1String(label.enabledKey));
        grid->addWidget(enabled, row, 0);
        grid->addWidget(makeOverlayWell(this, label.textColorKey, localized("Text colour", "preferences overlay")), row,
            1, Qt::AlignHCenter);
        grid->addWidget(
            makeOverlayWell(this, label.backgroundColorKey, localized("Background colour", "preferences overlay")), row,
            2, Qt::AlignHCenter);
        ++row;
    }
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);

    auto* sizeRow = new QHBoxLayout;
    m_overlayFontSizePopUp = makePanePopUp(this, "overlayFontSizePopUp");
    sizeRow->addWidget(new QLabel(localized("Font size:", "preferences overlay label"), this));
    sizeRow->addWidget(m_overlayFontSizePopUp);
    sizeRow->addStretch(1);
    layout->addLayout(sizeRow);

    auto* whenRow = new QHBoxLayout;
    m_showEventsWhen = makePanePopUp(this, "showEventsWhen");
    whenRow->addWidget(new QLabel(localized("Show events:", "preferences overlay label"), this));
    whenRow->addWidget(m_showEventsWhen);
    whenRow->addStretch(1);
    layout->addLayout(whenRow);

    layout->addWidget(new QLabel(localized("Events of the list:", "preferences overlay label"), this));
    m_eventsList = new QListWidget(this);
    m_eventsList->setObjectName(QStringLiteral("eventsList"));
    m_eventsList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_eventsList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Lets eventFilter see the list's key presses before the list handles them.
    m_eventsList->installEventFilter(this);
    layout->addWidget(m_eventsList, 1);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(localized("Add event…", "preferences events"), this);
    add->setObjectName(QStringLiteral("addEvent"));
    auto* remove = new QPushButton(localized("Remove", "preferences events"), this);
    remove->setObjectName(QStringLiteral("removeEvents"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &PreferencesOverlayViewController::addEvent);
    connect(remove, &QPushButton::clicked, this, &PreferencesOverlayViewController::removeSelectedEvents);
    connect(m_eventsList, &QListWidget::itemChanged, this, &PreferencesOverlayViewController::eventEdited);
}

// Finds the well by its object name, which the constructor set to the preference key. The answer
// is null for a key without a well.
ColorWell* PreferencesOverlayViewController::colorWell(const QString& key) const
{
    return findChild<ColorWell*>(key);
}

QCheckBox* PreferencesOverlayViewController::enabledCheckBox(const QString& key) const
{
    return findChild<QCheckBox*>(key);
}

void PreferencesOverlayViewController::viewDidLoad()
{
    for (const OverlayLabel& label : overlayLabels) {
        bindCheckBox(enabledCheckBox(QLatin1String(label.enabledKey)), QString::fromLatin1(label.enabledKey));
        for (const char* key : { label.textColorKey, label.backgroundColorKey })
            bindColorWell(colorWell(QLatin1String(key)), QString::fromLatin1(key));
    }

    m_overlayFontSizePopUp->clear();
    for (const char* value : { "Small", "Medium", "Large" })
        addPopUpItem(m_overlayFontSizePopUp, localized(value, "Type for overlay font size"), QLatin1String(value));
    connect(m_overlayFontSizePopUp, &QComboBox::activated, this,
        [this] { storePopUpSelection(m_overlayFontSizePopUp, QString::fromLatin1(OverlayKeys::overlayFontSize)); });
    // Stores the position, not the text, so the choice does not depend on the interface language.
    // The order of the titles in showStoredValues thereby gives the stored numbers their meaning:
    // 0 for "Always", 1 for in the list, 2 for not in the list. Moving a title would change what
    // existing settings say.
    connect(m_showEventsWhen, &QComboBox::activated, this, [](int index) {
        if (index >= 0)
            Preferences::set(QString::fromLatin1(OverlayKeys::Event::overlayShowEventsWhen), qlonglong(index));
    });
}

void PreferencesOverlayViewController::showStoredValues()
{
    selectPopUpItem(m_overlayFontSizePopUp,
        Preferences::getString(QString::fromLatin1(OverlayKeys::overlayFontSize), QStringLiteral("Medium")));
    const char* whenComment = "Type for when to show events based on preferences in overlay";
    m_showEventsWhen->clear();
    for (const char* title : { "Always", "When event is in this list", "When event is not in this list" })
        m_showEventsWhen->addItem(localized(title, whenComment));
    const qint64 when = Preferences::getInt(QString::fromLatin1(OverlayKeys::Event::overlayShowEventsWhen), 0);
    // A number outside 0 to 2, say 5, selects nothing instead of passing for one of the choices;
    // the stored number stays until the user picks an entry.
    m_showEventsWhen->setCurrentIndex(when >= 0 && when <= 2 ? int(when) : -1);

    const QVariant stored
        = Preferences::get(QString::fromLatin1(OverlayKeys::Event::overlayShowEventsList), QVariant());
    // Both list types are accepted because a list of texts may come back as either one. A missing
    // value is neither, so m_events and the rows stay as they are.
    if (stored.typeId() == QMetaType::QVariantList || stored.typeId() == QMetaType::QStringList) {
        const QVariantList list = stored.toList();
        // One entry that is not text rejects the whole list, so no part of it is taken over. An
        // empty list passes the test and empties the rows.
        const bool allText = std::all_of(
            list.cbegin(), list.cend(), [](const QVariant& entry) { return entry.typeId() == QMetaType::QString; });
        if (allText) {
            m_events.clear();
            for (const QVariant& entry : list)
                m_events.append(entry.toString());
            reloadEvents();
        }
    }
}

void PreferencesOverlayViewController::reloadEvents()
{
    // The items are already in the list when their flags are set, and setFlags then emits
    // itemChanged. The flag makes eventEdited ignore these signals; without it every refill would
    // write the list back row by row.
    m_reloading = true;
    m_eventsList->clear();
    for (const QString& name : std::as_const(m_events)) {
        auto* item = new QListWidgetItem(name, m_eventsList);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_reloading = false;
}

void PreferencesOverlayViewController::storeEvents()
{
    Preferences::set(QString::fromLatin1(OverlayKeys::Event::overlayShowEventsList), QVariant(m_events));
}

void PreferencesOverlayViewController::addEvent()
{
    SkinnedAlerts::askTextFields(
        localized("Fill in the name of the event you want to add to the list", "preferences events"), QString(), false,
        { localized("Add", "preferences events") }, true, {}, nullptr, [this](std::optional<QString> text) {
            // No text, or one of spaces alone, adds nothing. The trimming is for this test only: "
            // Goal" is stored with its leading space. A name already in the list is added again.
            if (!text || text->trimmed().isEmpty())
                return;
            // Kept as entered: the overlay compares names exactly.
            m_events.append(*text);
            reloadEvents();
            storeEvents();
        });
}

// Serves the Remove button and the delete keys. It takes the rows from the selection and the names
// from m_events, so both must still be in step when it starts; the rows are redrawn only after the
// removal.
void PreferencesOverlayViewController::removeSelectedEvents()
{
    QList<int> rows;
    for (const QModelIndex& index : m_eventsList->selectionModel()->selectedRows())
        rows.append(index.row());
    // Highest row first, so that a removal does not shift the rows still to come. With rows 1 and
    // 3 selected, 3 goes first and 1 still means the same name; the other way round, the name from
    // row 3 would have moved to row 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows) {
        if (row < m_events.size())
            m_events.removeAt(row);
    }
    storeEvents();
    reloadEvents();
}

// Takes over a name edited in place. The new text is stored as typed, even when it is empty, and
// the rows need no refill because the widget already shows it.
void PreferencesOverlayViewController::eventEdited(QListWidgetItem* item)
{
    if (m_reloading || !item)
        return;
    const int row = m_eventsList->row(item);
    if (row < 0 || row >= m_events.size())
        return;
    m_events[row] = item->text();
    storeEvents();
}

bool PreferencesOverlayViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_eventsList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Both keys remove the selected rows, as keyboards differ in which of the two they offer.
        // Returning true stops the list from handling the key as well. While a name is being
        // edited the focus is in its editor, so Backspace there deletes a character and not the
        // row.
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            removeSelectedEvents();
            return true;
        }
    }
    return QorlViewController::eventFilter(watched, event);
}
