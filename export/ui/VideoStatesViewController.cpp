/*
 * Lists a project's videos with their issues and repair state, and starts or cancels repairs from
 * a click. videoStates() is the one source of rows: refresh() draws from it and click() calls it
 * again to turn a row back into a video, so its order has to be repeatable. News from checks and
 * repairs goes through queueRefresh(), which merges bursts into one refresh(); direct user actions
 * mostly refresh at once. No row state is kept here: texts, images and heights are derived from
 * each AngleVideo on every refresh.
 */
#include "export/ui/VideoStatesViewController.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "project/AngleVideoFix.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/Functions.h"
#include "services/ImageExtensions.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

namespace {

bool videoStatesHasIssue(const AngleVideo& video, AssetError issue)
{
    return std::find(video.foundIssues.begin(), video.foundIssues.end(), issue) != video.foundIssues.end();
}

} // namespace

VideoStatesViewController::VideoStatesViewController(QWidget* parent)
    : QWidget(parent)
    , m_table(new QTableWidget(0, columnCount, this))
{
    setObjectName(QStringLiteral("VideoStatesViewController"));
    m_table->setObjectName(QStringLiteral("tableView"));
    // Labels follow the order of the Column enum; the actions column has an empty title.
    m_table->setHorizontalHeaderLabels({ localized("Video", "video states column"),
        localized("Issues", "video states column"), localized("State", "video states column"), QString() });
    m_table->horizontalHeader()->setSectionResizeMode(issuesColumn, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(actionsColumn, QHeaderView::Fixed);
    m_table->setColumnWidth(nameColumn, 200);
    m_table->setColumnWidth(stateColumn, 150);
    m_table->setColumnWidth(actionsColumn, 32);
    m_table->setIconSize(QSize(16, 16));
    m_table->verticalHeader()->hide();
    // The style's default minimum can be taller than one issue line, so it is lowered to the
    // height rowHeight() gives a row with a single issue.
    m_table->verticalHeader()->setMinimumSectionSize(rowHeightPerIssue);
    m_table->setWordWrap(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    connect(m_table, &QTableWidget::cellClicked, this, &VideoStatesViewController::click);
    auto* warning = new QLabel(officialWarning(), this);
    warning->setObjectName(QStringLiteral("officialWarning"));
    warning->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(warning);

    auto& center = NotificationCenter::defaultCenter();
    // The callbacks hold a guarded pointer instead of this, so a call that comes after the view is
    // gone does nothing. The tokens are kept because the destructor has to hand each one back.
    QPointer<VideoStatesViewController> self(this);
    for (const char* name : { NotificationName::angleVideoHasFoundIssue, NotificationName::angleVideoFoundNoIssues })
        m_observers.push_back(center.addObserver(QString::fromLatin1(name), nullptr, [self](const Notification&) {
            if (self)
                self->queueRefresh();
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
        "Warning for fix issues");
}

void VideoStatesViewController::setDocument(ProjectDocument* document)
{
    // Null is accepted: the list is then empty, which clears the table. The member is a QPointer,
    // so a document destroyed elsewhere also reads as null.
    m_document = document;
    refresh();
}

std::vector<std::shared_ptr<AngleVideo>> VideoStatesViewController::videoStates() const
{
    std::vector<std::shared_ptr<AngleVideo>> videos;
    if (!m_document)
        return videos;
    // Identity is the object's address, not its path: a video returned as A, B, A gives A, B,
    // while two objects with the same url both stay.
    std::unordered_set<const AngleVideo*> seen;
    for (const auto& video : m_document->projectAngles().angles()->allVideos())
        if (video && !video->fakeVideo && seen.insert(video.get()).second)
            videos.push_back(video);
    // Stable, so videos whose urls compare equal keep the order of allVideos(). With a plain sort
    // they could change places between the call that fills the table and the one that resolves a
    // click.
    std::stable_sort(videos.begin(), videos.end(), [](const auto& left, const auto& right) {
        return QString::localeAwareCompare(left->url, right->url) < 0;
    });
    return videos;
}

void VideoStatesViewController::checkVideos()
{
    for (const auto& video : videoStates())
        video->startVideoCheck();
    // Queued even when no check reports anything, so the table is redrawn in any case.
    // Notifications sent during the loop above join this same refresh.
    queueRefresh();
}

void VideoStatesViewController::queueRefresh()
{
    // Ten notifications in one turn of the main loop lead to one refresh: the first sets the flag
    // and starts the timer, the other nine return here.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // With this as the context object, Qt drops the timer call if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before refreshing, so that news arriving during refresh() queues another pass
        // and is not swallowed.
        m_refreshQueued = false;
        refresh();
    });
}

QString VideoStatesViewController::subtitle(const std::vector<std::shared_ptr<AngleVideo>>& videos)
{
    // Three videos with 2, 0 and 1 issues give total 3 and affected 2, shown as 3 possible issues
    // in 2 videos. An empty list gives total 0 and reads as no issues.
    qlonglong total = 0;
    qlonglong affected = 0;
    for (const auto& video : videos) {
        total += qlonglong(video->foundIssues.size());
        affected += video->foundIssues.empty() ? 0 : 1;
    }
    if (total == 0)
        return localized("No issues detected", "No issue found in the video subtitle");
    return localized("Detected %@ possible issues in %@ videos",
        "Found issues in the project subtitle, args = amount of issues found, count of the videos with issues", total,
        affected);
}

QString VideoStatesViewController::issuesText(const AngleVideo& video)
{
    if (video.foundIssues.empty())
        return localized("No issues detected", "No issues with the video are found");
    QStringList texts;
    for (AssetError issue : video.foundIssues)
        texts << localizedDescription(issue);
    // One line per issue; rowHeight() counts on this when it sizes the row.
    return texts.join(QLatin1Char('\n'));
}

QString VideoStatesViewController::stateText(const AngleVideo& video)
{
    // The order decides which text wins: an error hides any progress, and a percentage needs both
    // a running repair and progress above zero. A repair that has been requested but has made no
    // progress shows as waiting.
    if (video.fixError)
        return *video.fixError;
    if (video.fixProgress > 0 && video.tryingToFix)
        return localized("Fixing: %@%%", "Fixing video progress, arg = percentage of fix", int(video.fixProgress));
    if (video.tryingToFix)
        return localized("Waiting for fix...", "waiting for fixing to start");
    return QString();
}

std::optional<QString> VideoStatesViewController::actionImageName(const AngleVideo& video)
{
    // The repair state comes before the issues, so a video under repair never shows the hammer or
    // the triangle. Without an exporter there is no image at all.
    if (video.tryingToFix) {
        if (AngleVideoFix::hasExporter(video))
            return QStringLiteral("pause.fill");
        return std::nullopt;
    }
    if (videoStatesHasIssue(video, AssetError::notExportable))
        return QStringLiteral("exclamationmark.triangle.fill");
    return QStringLiteral("hammer");
}

int VideoStatesViewController::rowHeight(const AngleVideo& video)
{
    // No issues and one issue both give 18, three issues give 54. The lower bound of 1 keeps a row
    // without issues visible.
    return rowHeightPerIssue * std::max<int>(1, int(video.foundIssues.size()));
}

void VideoStatesViewController::fixVideo(const std::shared_ptr<AngleVideo>& video)
{
    if (!m_document || !video)
        return;
    QPointer<VideoStatesViewController> self(this);
    AngleVideoFix::start(*m_document, video, [self] {
        // Queued rather than direct, because the callback may run while start() is still on the
        // stack.
        if (self)
            self->queueRefresh();
    });
    // Shows the state start() left behind without waiting for its first callback.
    refresh();
}

void VideoStatesViewController::click(int row, int column)
{
    if (row < 0 || column != actionsColumn)
        return;
    const auto videos = videoStates();
    // The list may have become shorter since the table was last filled, so the row is checked
    // against the fresh one.
    if (row >= int(videos.size()))
        return;
    // A shared pointer of its own keeps the video alive while a question is open, even if the
    // project drops it meanwhile.
    const std::shared_ptr<AngleVideo> video = videos[size_t(row)];
    if (video->tryingToFix) {
        AngleVideoFix::cancel(*video);
    } else if (videoStatesHasIssue(*video, AssetError::notExportable)) {
        // Information only: no repair is offered for a file the platform will not export.
        Functions::runModalAlert(localized("This video file can not be fixed by Quorlane. Please try to re-generate "
                                           "the source or contact the supplier of this video.",
                                     "export warning"),
            { localized("Ok", "default ok button") }, AlertStyle::informational);
        // Nothing has changed after a mere message, so the refresh below is skipped.
        return;
    } else {
        // Repair is offered without issues too, but the question then says that the video will be
        // converted and replaced.
        const QString question = video->foundIssues.empty()
            ? localized("This video has no issues detected. Are you sure you want to convert the video and replace "
                        "it in this project?\n\n%@",
                  "export warning", officialWarning())
            : localized("Do you want Quorlane to try and fix this video file?\n\n%@", "export warning",
                  officialWarning());
        if (Functions::confirm(question))
            fixVideo(video);
    }
    refresh();
}

void VideoStatesViewController::refresh()
{
    const auto videos = videoStates();
    m_subtitle = subtitle(videos);
    // The title belongs to the surrounding window. When this view is itself the top-level widget,
    // its title is left alone.
    if (QWidget* shown = window(); shown && shown != this)
        shown->setWindowTitle(localized("Video States", "video states window") + QStringLiteral(" — ") + m_subtitle);
    if (m_document) {
        const bool issues = std::any_of(videos.begin(), videos.end(), [](const auto& video) {
            return !video->foundIssues.empty();
        });
        m_document->projectAngles().updateVideoStateIcon(issues);
    }
    reloadData(videos);
}

void VideoStatesViewController::reloadData(const std::vector<std::shared_ptr<AngleVideo>>& videos)
{
    // Shrinking the count makes the table delete the items of the surplus rows; the remaining ones
    // are reused below.
    m_table->setRowCount(int(videos.size()));
    for (int row = 0; row < int(videos.size()); ++row) {
        const AngleVideo& video = *videos[size_t(row)];
        // Creates the cell's item on first use and afterwards only changes its text, so a refresh
        // does not rebuild the table. The table owns the item; the returned pointer serves to set
        // tooltip, icon and data.
        const auto text = [&](int column, const QString& value) {
            QTableWidgetItem* item = m_table->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_table->setItem(row, column, item);
            }
            item->setText(value);
            return item;
        };
        text(nameColumn, video.fileName())->setToolTip(video.url);
        const QString issues = issuesText(video);
        text(issuesColumn, issues)->setToolTip(issues);
        text(stateColumn, stateText(video));
        QTableWidgetItem* action = text(actionsColumn, QString());
        const std::optional<QString> image = actionImageName(video);
        // A missing name and a symbol that cannot be loaded both end in an empty icon, which also
        // clears the one left from an earlier refresh.
        const QImage picture = image ? bundledSymbolImage(*image, 32) : QImage();
        action->setIcon(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
        // An icon cannot be asked for its symbol, so the name is stored with the item; it is empty
        // when there is no action.
        action->setData(Qt::UserRole, image.value_or(QString()));
        action->setToolTip(!image ? QString()
                : video.tryingToFix ? localized("Cancel the fix", "video states action")
                : *image == QLatin1String("hammer") ? localized("Fix the video", "video states action")
                                                    : localized("Why this video cannot be fixed", "video states action"));
        m_table->setRowHeight(row, rowHeight(video));
    }
}
