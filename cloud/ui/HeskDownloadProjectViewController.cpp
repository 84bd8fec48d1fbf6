#include "cloud/ui/HeskDownloadProjectViewController.h"

#include "cloud/HeskApi.h"
#include "cloud/HeskDownloadRow.h"
#include "cloud/HeskObject.h"
#include "cloud/HeskOrganisation.h"
#include "cloud/HeskProject.h"
#include "cloud/ui/HeskDestinationPicker.h"
#include "platform/AlertStyle.h"
#include "services/Functions.h"
#include "services/LocalizedString.h"
#include "services/PanelFolderKeys.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "widgets/InterfaceIdentifier.h"
#include "widgets/PanelFolder.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using DownloadColumn = InterfaceIdentifier::Column::HeskDownload;

// The table's columns: identifier, title, the project's field for sorting.
struct ProjectColumn {
    const char* identifier;
    const char* title;
    const char* key;
};
constexpr ProjectColumn projectColumns[] = {
    { DownloadColumn::selected, "", "selected" },
    { DownloadColumn::name, "Name", "name" },
    { DownloadColumn::createDate, "Created", "createdOn" },
    { DownloadColumn::changeDate, "Changed", "changedOn" },
    { DownloadColumn::owner, "Owner", "owner" },
};

QString text(const char* key)
{
    return localizedString(key, "Cloud download-project window");
}

void alert(const char* message)
{
    Functions::runModalAlert(text(message), { localizedString("Ok", "Button of an alert") }, AlertStyle::critical);
}

QString shortDate(const std::optional<QDateTime>& date)
{
    return date ? QLocale().toString(date->toLocalTime().date(), QLocale::ShortFormat) : text("Unknown");
}

QString downloadLocationKey()
{
    return QString::fromLatin1(PreferenceIdentifier::Hesk::HeskDownloadLocation);
}

bool offered(const HeskOrganisation& organisation)
{
    return organisation.offeredForDownload();
}

} // namespace

HeskDownloadProjectViewController::HeskDownloadProjectViewController(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("HeskDownloadProjectViewController"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_email = new QLabel(this);
    m_email->setObjectName(QStringLiteral("email"));
    top->addWidget(m_email, 1);
    m_organisationsPopUp = new QComboBox(this);
    m_organisationsPopUp->setObjectName(QStringLiteral("organisationsPopUp"));
    top->addWidget(m_organisationsPopUp);
    m_searchProjects = new QLineEdit(this);
    m_searchProjects->setObjectName(QStringLiteral("searchProjects"));
    m_searchProjects->setPlaceholderText(text("Search"));
    m_searchProjects->setClearButtonEnabled(true);
    top->addWidget(m_searchProjects);
    layout->addLayout(top);

    m_projects = new QTableWidget(0, int(std::size(projectColumns)), this);
    m_projects->setObjectName(QStringLiteral("projects"));
    QStringList titles;
    for (const ProjectColumn& column : projectColumns)
        titles.append(*column.title ? text(column.title) : QString());
    m_projects->setHorizontalHeaderLabels(titles);
    m_projects->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_projects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_projects->verticalHeader()->hide();
    m_projects->horizontalHeader()->setStretchLastSection(true);
    m_projects->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_projects->horizontalHeader()->setSortIndicatorShown(true);
    m_projects->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    layout->addWidget(m_projects, 1);

    auto* location = new QHBoxLayout;
    location->addWidget(new QLabel(text("Download to:"), this));
    m_downloadLocation = new QLineEdit(this);
    m_downloadLocation->setObjectName(QStringLiteral("downloadLocation"));
    m_downloadLocation->setReadOnly(true);
    location->addWidget(m_downloadLocation, 1);
    auto* choose = new QPushButton(text("Choose…"), this);
    choose->setObjectName(QStringLiteral("chooseDownloadLocation"));
    location->addWidget(choose);
    layout->addLayout(location);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancelButton = new QPushButton(text("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_downloadButton = new QPushButton(text("Download"), this);
    m_downloadButton->setObjectName(QStringLiteral("download"));
    m_downloadButton->setDefault(true);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_downloadButton);
    layout->addLayout(buttons);

    connect(m_organisationsPopUp, &QComboBox::activated, this, [this] { loadProjects(); });
    connect(m_searchProjects, &QLineEdit::textChanged, this, [this] { reloadTable(); });
    connect(m_projects, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_reloading && item->column() == 0)
            toggleProject(item->row());
    });
    connect(m_projects->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
        [this](int section, Qt::SortOrder order) {
            if (section >= 1 && section < int(std::size(projectColumns)))
                sortProjects(QString::fromLatin1(projectColumns[section].key), order == Qt::AscendingOrder);
        });
    connect(choose, &QPushButton::clicked, this, &HeskDownloadProjectViewController::chooseLocation);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        if (closeWindow)
            closeWindow();
    });
    connect(m_downloadButton, &QPushButton::clicked, this, &HeskDownloadProjectViewController::startDownload);
}

void HeskDownloadProjectViewController::refresh()
{
    const std::shared_ptr<HeskObject> user = HeskApi::shared().user();
    if (!user) {
        alert("You are no longer logged in. Please log in and try again!");
        if (closeWindow)
            closeWindow();
        return;
    }
    m_email->setText(user->email);
    const QString stored = Preferences::getString(downloadLocationKey(), QString());
    if (!stored.isEmpty()) {
        m_downloadLocation->setText(stored);
    } else {
        const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::DownloadLocation);
        m_downloadLocation->setText(folders.isEmpty() ? QString() : folders.first());
    }
    HeskDestinationPicker::fillOrganisations(*m_organisationsPopUp, offered);
    // A refresh starts again from the name order.
    m_projects->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setProjectsOf(HeskDestinationPicker::selectedTag(*m_organisationsPopUp));
}

void HeskDownloadProjectViewController::loadProjects()
{
    if (!HeskApi::shared().user())
        return;
    QSignalBlocker blocker(m_projects->horizontalHeader());
    m_projects->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setProjectsOf(HeskDestinationPicker::selectedTag(*m_organisationsPopUp));
}

void HeskDownloadProjectViewController::setProjectsOf(qint64 tag)
{
    m_allProjects.clear();
    if (const std::shared_ptr<HeskOrganisation> organisation
        = HeskDestinationPicker::organisationWithTag(tag, offered)) {
        m_allProjects = organisation->projects;
        HeskDestinationPicker::sortByName(m_allProjects, [](const HeskProject& project) { return project.name; });
    }
    reloadTable();
}

std::vector<std::shared_ptr<HeskProject>> HeskDownloadProjectViewController::visibleProjects() const
{
    const QString search = m_searchProjects->text().toLower();
    if (search.isEmpty())
        return m_allProjects;
    std::vector<std::shared_ptr<HeskProject>> matching;
    for (const auto& project : m_allProjects)
        if (project->name.toLower().contains(search) || project->owner.toLower().contains(search))
            matching.push_back(project);
    return matching;
}

void HeskDownloadProjectViewController::reloadTable()
{
    m_reloading = true;
    const std::vector<std::shared_ptr<HeskProject>> visible = visibleProjects();
    m_projects->setRowCount(int(visible.size()));
    for (int row = 0; row < int(visible.size()); ++row) {
        const HeskProject& project = *visible[row];
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        mark->setCheckState(project.selected ? Qt::Checked : Qt::Unchecked);
        m_projects->setItem(row, 0, mark);
        const QString cells[]
            = { project.name, shortDate(project.createdOn), shortDate(project.changedOn), project.owner };
        for (int column = 1; column < int(std::size(projectColumns)); ++column) {
            auto* item = new QTableWidgetItem(cells[column - 1]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_projects->setItem(row, column, item);
        }
    }
    m_reloading = false;
}

void HeskDownloadProjectViewController::toggleProject(int row)
{
    const std::vector<std::shared_ptr<HeskProject>> visible = visibleProjects();
    if (row < 0 || row >= int(visible.size()))
        return;
    visible[row]->selected = !visible[row]->selected;
}

void HeskDownloadProjectViewController::sortProjects(const QString& key, bool ascending)
{
    std::stable_sort(m_allProjects.begin(), m_allProjects.end(), [&](const auto& left, const auto& right) {
        const QVariant a = left->valueForKey(key);
        const QVariant b = right->valueForKey(key);
        const QPartialOrdering order = QVariant::compare(a, b);
        int result = 0;
        if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
            result = QString::localeAwareCompare(a.toString(), b.toString());
        else if (!a.isValid() || !b.isValid())
            result = int(a.isValid()) - int(b.isValid());
        else
            result = order == QPartialOrdering::Less ? -1 : order == QPartialOrdering::Greater ? 1 : 0;
        return ascending ? result < 0 : result > 0;
    });
    reloadTable();
}

void HeskDownloadProjectViewController::chooseLocation()
{
    PanelFolder::openChooser(window(), this, text("Choose the folder for the downloaded projects"),
        PanelFolder::Choice::folder, QString(), QStringLiteral("downloadLocationPanel"),
        QString::fromLatin1(PanelFolderKeys::documents), m_downloadLocation->text(),
        [this](const QString& folder) { m_downloadLocation->setText(QDir::toNativeSeparators(folder)); });
}

void HeskDownloadProjectViewController::startDownload()
{
    if (!HeskApi::shared().user()) {
        alert("You are no longer logged in. Please log in and try again!");
        return;
    }
    const QString location = m_downloadLocation->text();
    if (location.isEmpty()) {
        alert("Please select a download location for the projects!");
        return;
    }
    std::vector<std::shared_ptr<HeskProject>> marked;
    std::copy_if(m_allProjects.begin(), m_allProjects.end(), std::back_inserter(marked),
        [](const auto& project) { return project->selected; });
    if (!marked.empty()) {
        Preferences::set(downloadLocationKey(), location);
        for (const auto& project : marked)
            HeskDownloadRow::create(project->_id, project->name);
    }
    if (closeWindow)
        closeWindow();
}
