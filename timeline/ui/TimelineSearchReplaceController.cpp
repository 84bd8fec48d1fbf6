#include "timeline/ui/TimelineSearchReplaceController.h"

#include "platform/Localized.h"
#include "project/ProjectDocument.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineSearchReplace.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString text(const char* key)
{
    return localized(key, "timeline search and replace panel");
}

QCheckBox* checkBox(const char* title, bool on, QWidget* parent)
{
    auto* box = new QCheckBox(text(title), parent);
    box->setChecked(on);
    return box;
}

} // namespace

QIcon TimelineSearchReplaceController::searchIcon(bool searching, const QColor& plain)
{
    QIcon icon;
    for (const int size : { 16, 32 }) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        painter.setPen(QPen(searching ? QColor(255, 149, 0) : plain, 1.8, Qt::SolidLine, Qt::RoundCap));
        painter.drawEllipse(QRectF(2, 2, 8.5, 8.5));
        painter.drawLine(QPointF(9.6, 9.6), QPointF(14, 14));
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

TimelineSearchReplaceController::TimelineSearchReplaceController(ProjectDocument* document, QWidget* parent)
    : QWidget(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("TimelineSearchReplaceController"));
    const TimelineSearchReplace* search = searchReplace();

    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(text("Find"));
    m_searchField->setText(search ? search->searchString().value_or(QString()) : QString());
    m_replaceField = new QLineEdit(this);
    m_replaceField->setObjectName(QStringLiteral("replaceField"));
    m_replaceField->setPlaceholderText(text("Replace with"));

    m_ignoreCase = checkBox("Ignore case", search && search->ignoreCase(), this);
    m_fullWordMatch = checkBox("Match whole text", search && search->fullWordMatch(), this);
    m_onlyInSelection = checkBox("Only in selection", search && search->onlyInSelection(), this);
    m_searchRows = checkBox("Row names", search && search->searchRows(), this);
    m_searchComments = checkBox("Comments", search && search->searchComments(), this);
    m_searchEvents = checkBox("Events", search && search->searchEvents(), this);
    m_searchTimedEvents = checkBox("Timed events", search && search->searchTimedEvents(), this);
    m_searchGlobalMarkers = checkBox("Global markers", search && search->searchGlobalMarkers(), this);

    m_resultLabel = new QLabel(this);
    m_resultLabel->setObjectName(QStringLiteral("resultLabel"));

    auto* reset = new QPushButton(text("Reset"), this);
    reset->setObjectName(QStringLiteral("resetBtn"));
    reset->setAutoDefault(false);
    auto* findButton = new QPushButton(text("Find"), this);
    findButton->setObjectName(QStringLiteral("findBtn"));
    findButton->setAutoDefault(false);
    auto* replaceButton = new QPushButton(text("Replace"), this);
    replaceButton->setObjectName(QStringLiteral("replaceBtn"));
    replaceButton->setAutoDefault(false);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(text("Find:"), this), 0, 0);
    fields->addWidget(m_searchField, 0, 1);
    fields->addWidget(new QLabel(text("Replace:"), this), 1, 0);
    fields->addWidget(m_replaceField, 1, 1);

    auto* options = new QGridLayout;
    options->addWidget(m_ignoreCase, 0, 0);
    options->addWidget(m_fullWordMatch, 1, 0);
    options->addWidget(m_onlyInSelection, 2, 0);
    options->addWidget(m_searchRows, 0, 1);
    options->addWidget(m_searchComments, 1, 1);
    options->addWidget(m_searchEvents, 2, 1);
    options->addWidget(m_searchTimedEvents, 3, 1);
    options->addWidget(m_searchGlobalMarkers, 4, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reset);
    buttons->addStretch(1);
    buttons->addWidget(findButton);
    buttons->addWidget(replaceButton);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->addLayout(fields);
    column->addLayout(options);
    column->addWidget(m_resultLabel);
    column->addLayout(buttons);

    connect(m_searchField, &QLineEdit::returnPressed, this, &TimelineSearchReplaceController::find);
    connect(findButton, &QPushButton::clicked, this, &TimelineSearchReplaceController::find);
    connect(replaceButton, &QPushButton::clicked, this, &TimelineSearchReplaceController::replace);
    connect(reset, &QPushButton::clicked, this, &TimelineSearchReplaceController::reset);
    showState();
}

TimelineSearchReplace* TimelineSearchReplaceController::searchReplace() const
{
    if (!m_document || !m_document->timeline())
        return nullptr;
    return m_document->timeline()->searchReplace();
}

void TimelineSearchReplaceController::applyOptions()
{
    TimelineSearchReplace* search = searchReplace();
    if (!search)
        return;
    using Keys = PreferenceIdentifier::SearchReplace;
    search->setIgnoreCase(m_ignoreCase->isChecked());
    Preferences::set(Keys::SearchReplaceOptionsIgnoreCase, m_ignoreCase->isChecked());
    search->setFullWordMatch(m_fullWordMatch->isChecked());
    Preferences::set(Keys::SearchReplaceOptionsFullWordMatch, m_fullWordMatch->isChecked());
    search->setOnlyInSelection(m_onlyInSelection->isChecked());
    Preferences::set(Keys::SearchReplaceOptionsOnlyInSelection, m_onlyInSelection->isChecked());
    search->setSearchRows(m_searchRows->isChecked());
    search->setSearchComments(m_searchComments->isChecked());
    search->setSearchEvents(m_searchEvents->isChecked());
    search->setSearchTimedEvents(m_searchTimedEvents->isChecked());
    search->setSearchGlobalMarkers(m_searchGlobalMarkers->isChecked());
    search->search(m_searchField->text());
}

void TimelineSearchReplaceController::showState()
{
    const TimelineSearchReplace* search = searchReplace();
    if (search && search->searching() && search->searchString())
        m_resultLabel->setText(localized("Searching for %@",
            "Message when search/replace is searching. arg = search string", *search->searchString()));
    else
        m_resultLabel->setText(localized("Not searching", "Message when search/replace is NOT currently searching"));
}

void TimelineSearchReplaceController::find()
{
    applyOptions();
    showState();
    emit searchStateChanged();
}

void TimelineSearchReplaceController::replace()
{
    TimelineSearchReplace* search = searchReplace();
    if (!search)
        return;
    applyOptions();
    emit searchStateChanged();
    // The questions are modal: the panel may be gone when they are answered.
    QPointer<TimelineSearchReplaceController> self(this);
    const std::shared_ptr<Timeline> timeline = m_document->timeline();
    search->replaceAll(m_searchField->text(), m_replaceField->text(), timeline);
    if (!self)
        return;
    showState();
    emit searchStateChanged();
}

void TimelineSearchReplaceController::reset()
{
    if (TimelineSearchReplace* search = searchReplace())
        search->stop();
    m_searchField->clear();
    m_replaceField->clear();
    showState();
    emit searchStateChanged();
}
