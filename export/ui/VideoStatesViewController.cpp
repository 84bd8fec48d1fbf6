#include "export/ui/VideoStatesViewController.h"

#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "project/AngleVideoFix.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/Functions.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum VideoStatesColumn { videoNameColumn, videoIssuesColumn, videoActionsColumn, videoStateColumn, videoColumnCount };

QString videoIssuesText(const AngleVideo& video)
{
    QStringList texts;
    for (AssetError issue : video.foundIssues)
        texts << localizedDescription(issue);
    return texts.join(QLatin1Char('\n'));
}

QString videoStateText(const AngleVideo& video)
{
    if (video.tryingToFix)
        return localized("Fixing… %@ %", "video states", QString::number(int(video.fixProgress * 100)));
    if (video.fixError)
        return localized("Fix failed: %@", "video states", *video.fixError);
    if (video.needsConversion)
        return localized("Needs conversion", "video states");
    if (video.videoSuccessfullyChecked)
        return localized("OK", "video states");
    if (video.fakeVideo)
        return localized("Placeholder", "video states");
    return localized("Checking…", "video states");
}

} // namespace

VideoStatesViewController::VideoStatesViewController(QWidget* parent)
    : QWidget(parent)
    , m_table(new QTableWidget(0, videoColumnCount, this))
{
    setObjectName(QStringLiteral("VideoStatesViewController"));
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setHorizontalHeaderLabels({ localized("Video", "video states column"),
        localized("Issues", "video states column"), localized("Actions", "video states column"),
        localized("State", "video states column") });
    m_table->horizontalHeader()->setSectionResizeMode(videoIssuesColumn, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    auto* warning = new QLabel(officialWarning(), this);
    warning->setObjectName(QStringLiteral("officialWarning"));
    warning->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(warning);

    auto& center = NotificationCenter::defaultCenter();
    for (const char* name : { NotificationName::angleVideoHasFoundIssue, NotificationName::angleVideoFoundNoIssues })
        m_observers.push_back(center.addObserver(QString::fromLatin1(name), nullptr, [this](const Notification&) {
            reloadData();
        }));
}

VideoStatesViewController::~VideoStatesViewController()
{
    for (ObserverToken token : m_observers)
        NotificationCenter::defaultCenter().removeObserver(token);
}

QString VideoStatesViewController::officialWarning()
{
    return localized("WARNING: We can not guarantee the new video files are better than the current files. We will "
                     "try to fix what is broken, but we recommend you create a copy of the project before you use "
                     "this feature, keep in mind that videos with issues could break and become unplayable!",
        "video states");
}

void VideoStatesViewController::setDocument(ProjectDocument* document)
{
    m_document = document;
    reloadData();
}

std::vector<std::shared_ptr<AngleVideo>> VideoStatesViewController::videoStates() const
{
    if (!m_document)
        return {};
    return m_document->projectAngles().angles()->allVideos();
}

void VideoStatesViewController::checkVideos()
{
    for (const auto& video : videoStates())
        video->startVideoCheck();
    reloadData();
}

void VideoStatesViewController::fixVideo(const std::shared_ptr<AngleVideo>& video)
{
    if (!m_document || !video)
        return;
    QPointer<VideoStatesViewController> self(this);
    const bool started = AngleVideoFix::start(*m_document, video,
        [self](float) {
            if (self)
                self->reloadData();
        },
        [self, video](const std::optional<QString>& error) {
            if (!self)
                return;
            self->reloadData();
            if (error)
                Functions::showMessage(localized("%@ could not be fixed: %@", "video states", video->fileName(), *error),
                    AlertStyle::warning, self->window());
        });
    if (!started)
        Functions::showMessage(localized("%@ cannot be fixed.", "video states", video->fileName()),
            AlertStyle::warning, window());
    reloadData();
}

void VideoStatesViewController::reloadData()
{
    const auto videos = videoStates();
    m_table->setRowCount(int(videos.size()));
    for (int row = 0; row < int(videos.size()); ++row) {
        const std::shared_ptr<AngleVideo>& video = videos[size_t(row)];
        m_table->setItem(row, videoNameColumn, new QTableWidgetItem(video->fileName()));
        m_table->setItem(row, videoIssuesColumn, new QTableWidgetItem(videoIssuesText(*video)));
        m_table->setItem(row, videoStateColumn, new QTableWidgetItem(videoStateText(*video)));
        // The row's button is made once and kept: replacing it while its click is handled would delete it under
        // its own signal.
        auto* fix = qobject_cast<QPushButton*>(m_table->cellWidget(row, videoActionsColumn));
        if (!fix) {
            fix = new QPushButton(localized("Fix", "video states button"));
            fix->setObjectName(QStringLiteral("fix"));
            connect(fix, &QPushButton::clicked, this, [this, row] {
                const auto videos = videoStates();
                if (row < int(videos.size()))
                    fixVideo(videos[size_t(row)]);
            });
            m_table->setCellWidget(row, videoActionsColumn, fix);
        }
        fix->setEnabled(video->needsConversion && !video->tryingToFix && !video->fakeVideo);
    }
    m_table->resizeRowsToContents();
}
