/*
 * Builds the shared widgets of a search panel and hands the user's input to the engine that the
 * subclass supplies. Find and replace both write the check boxes to the engine and the settings,
 * start the search with the query text, refresh the state line and emit searchStateChanged. The
 * engine is asked for in each method that needs it and is not stored here, so it may be null or
 * change between two presses.
 */
#include "widgets/SearchReplacePanel.h"

#include "platform/Localized.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/SearchReplace.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

SearchReplacePanel::SearchReplacePanel(const char* context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(text("Find"));
    m_replaceField = new QLineEdit(this);
    m_replaceField->setObjectName(QStringLiteral("replaceField"));
    m_replaceField->setPlaceholderText(text("Replace with"));
    m_resultLabel = new QLabel(this);
    m_resultLabel->setObjectName(QStringLiteral("resultLabel"));
    // Must exist before the addOption calls below, which insert into it; the column layout adopts
    // it further down.
    m_options = new QGridLayout;
    m_ignoreCase = addOption("ignoreCase", "Ignore case", false, 0, 0);
    m_fullWordMatch = addOption("fullWordMatch", "Match whole text", false, 1, 0);

    const auto button = [this](const char* name, const char* title) {
        auto* made = new QPushButton(text(title), this);
        made->setObjectName(QString::fromLatin1(name));
        // In a dialog a push button is auto-default, so Return in a field could press one of these
        // too. Return in the query field already reaches find() through the connection below.
        made->setAutoDefault(false);
        return made;
    };
    QPushButton* resetButton = button("resetBtn", "Reset");
    QPushButton* findButton = button("findBtn", "Find");
    QPushButton* replaceButton = button("replaceBtn", "Replace");

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(text("Find:"), this), 0, 0);
    fields->addWidget(m_searchField, 0, 1);
    fields->addWidget(new QLabel(text("Replace:"), this), 1, 0);
    fields->addWidget(m_replaceField, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(resetButton);
    buttons->addStretch(1);
    buttons->addWidget(findButton);
    buttons->addWidget(replaceButton);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->addLayout(fields);
    column->addLayout(m_options);
    column->addWidget(m_resultLabel);
    column->addLayout(buttons);

    connect(m_searchField, &QLineEdit::returnPressed, this, &SearchReplacePanel::find);
    connect(findButton, &QPushButton::clicked, this, &SearchReplacePanel::find);
    connect(replaceButton, &QPushButton::clicked, this, &SearchReplacePanel::replace);
    connect(resetButton, &QPushButton::clicked, this, &SearchReplacePanel::reset);
}

QString SearchReplacePanel::text(const char* key) const
{
    return localized(key, m_context);
}

QCheckBox* SearchReplacePanel::addOption(const char* name, const char* title, bool on, int row, int column)
{
    auto* box = new QCheckBox(text(title), this);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(on);
    m_options->addWidget(box, row, column);
    return box;
}

// Without an engine the query becomes blank and both boxes are cleared. The constructor cannot do
// this itself: engine() is pure virtual until the subclass is constructed. The replacement text is
// left as it is.
void SearchReplacePanel::showEngine()
{
    const SearchReplace* search = engine();
    m_searchField->setText(search ? search->searchString().value_or(QString()) : QString());
    m_ignoreCase->setChecked(search && search->ignoreCase());
    m_fullWordMatch->setChecked(search && search->fullWordMatch());
    showState();
}

// The options go in before search(), so that the search starts with the values on screen. The
// query is passed as typed, even when it is empty.
void SearchReplacePanel::applyOptions()
{
    SearchReplace* search = engine();
    if (!search)
        return;
    using Keys = PreferenceIdentifier::SearchReplace;
    search->setIgnoreCase(m_ignoreCase->isChecked());
    Preferences::set(Keys::SearchReplaceOptionsIgnoreCase, m_ignoreCase->isChecked());
    search->setFullWordMatch(m_fullWordMatch->isChecked());
    Preferences::set(Keys::SearchReplaceOptionsFullWordMatch, m_fullWordMatch->isChecked());
    applyOwnOptions();
    // The model hears of it and its views show what matches.
    search->search(m_searchField->text());
}

void SearchReplacePanel::showState()
{
    const SearchReplace* search = engine();
    // The last condition guards the dereference below, since the engine's search string is
    // optional.
    if (search && search->searching() && search->searchString())
        m_resultLabel->setText(localized("Searching for %@",
            "Message when search/replace is searching. arg = search string", *search->searchString()));
    else
        m_resultLabel->setText(localized("Not searching", "Message when search/replace is NOT currently searching"));
}

void SearchReplacePanel::find()
{
    if (!engine())
        return;
    applyOptions();
    showState();
    emit searchStateChanged();
}

// Applies the options first, so that the replacement works with the query on screen even if Find
// was not pressed. The signal goes out before the modal questions and again after them, when the
// state may have changed.
void SearchReplacePanel::replace()
{
    if (!engine())
        return;
    applyOptions();
    emit searchStateChanged();
    // Becomes null if the panel is destroyed during runReplace; no member may be touched after
    // that.
    QPointer<SearchReplacePanel> self(this);
    runReplace(m_searchField->text(), m_replaceField->text());
    if (!self)
        return;
    showState();
    emit searchStateChanged();
}

// Stops the search and empties both fields, but leaves the check boxes and their stored settings
// alone. The fields are cleared even when there is no engine.
void SearchReplacePanel::reset()
{
    if (SearchReplace* search = engine())
        search->stop();
    m_searchField->clear();
    m_replaceField->clear();
    showState();
    emit searchStateChanged();
}
