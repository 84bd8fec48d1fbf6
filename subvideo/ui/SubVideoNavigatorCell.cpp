/*
 * Shows one entry as number, picture and title, and fetches the picture through a callback when
 * the entry is a clip. configure stores the entry and either shows a picture it already has or
 * calls loadThumbnail; an empty answer starts a one-shot timer that calls loadThumbnail again.
 * Every picture ends in showPicture, which also hides the busy bar. getThumbnail has to be set
 * before configure, or the bar just stays on.
 */
#include "subvideo/ui/SubVideoNavigatorCell.h"

#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistTitleSlideData.h"
#include "playlist/PlaylistTitleSlideLayout.h"
#include "subvideo/SubVideoHighlight.h"
#include "timeline/Highlight.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

SubVideoNavigatorCell::SubVideoNavigatorCell(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SubVideoNavigatorCell"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 3);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("countLabel"));
    m_count->setMinimumWidth(24);
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_count);
    auto* picture = new QWidget(this);
    // A fixed-size holder without a layout, so the bar can lie on top of the preview.
    picture->setFixedSize(previewWidth, previewHeight);
    m_preview = new QLabel(picture);
    m_preview->setObjectName(QStringLiteral("previewImageView"));
    m_preview->setGeometry(0, 0, previewWidth, previewHeight);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setStyleSheet(QStringLiteral("QLabel { background: black; border-radius: 10px; }"));
    m_indicator = new QProgressBar(picture);
    m_indicator->setObjectName(QStringLiteral("indicatorView"));
    // An equal minimum and maximum make QProgressBar show a busy animation instead of a
    // percentage.
    m_indicator->setRange(0, 0);
    m_indicator->setTextVisible(false);
    // Centred in the preview: at 96 by 54 the bar starts at 24, 24 and is 48 wide and 6 high.
    m_indicator->setGeometry(previewWidth / 4, previewHeight / 2 - 3, previewWidth / 2, 6);
    m_indicator->hide();
    layout->addWidget(picture);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setWordWrap(true);
    layout->addWidget(m_title, 1);
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(500);
    connect(m_retry, &QTimer::timeout, this, &SubVideoNavigatorCell::loadThumbnail);
}

void SubVideoNavigatorCell::configure(const std::shared_ptr<SubVideoHighlight>& entry, int number)
{
    // A retry still waiting belongs to the previous entry. The new entry must be stored before
    // loadThumbnail, which reads m_entry. With a null entry neither cast below matches, and labels
    // and picture stay as they were.
    m_retry->stop();
    m_entry = entry;
    const auto& wrapped = entry ? entry->highlight() : nullptr;
    if (const auto* item = dynamic_cast<const PlaylistHighlight*>(wrapped.get())) {
        QString title;
        switch (item->type) {
        case PlaylistHighlightItemType::Highlight:
            loadThumbnail();
            // displayIndex counts from zero here, so index 0 reads "#1. name".
            title = QStringLiteral("#%1. %2").arg(item->displayIndex() + 1).arg(item->name());
            break;
        case PlaylistHighlightItemType::Image:
            showPicture(item->image);
            title = item->name();
            break;
        case PlaylistHighlightItemType::TitleSlide:
            if (item->titleSlideData && item->titleSlideLayout) {
                showPicture(item->titleSlideLayout->renderImage(*item->titleSlideData, true));
                title = item->titleSlideData->title;
            }
            break;
        default: // a group header keeps its picture
            break;
        }
        m_title->setText(title);
        m_count->setText(QString::number(number));
    } else if (dynamic_cast<const Highlight*>(wrapped.get())) {
        loadThumbnail();
        m_count->setText(QString::number(number));
        m_title->setText(QStringLiteral("#") + wrapped->numberedName());
    }
}

void SubVideoNavigatorCell::loadThumbnail()
{
    if (!m_entry)
        return;
    m_preview->clear();
    m_indicator->show();
    if (!getThumbnail)
        return;
    // Held weakly, so a pending request does not keep the entry alive. If the entry is gone, lock
    // gives null, which cannot equal the non-null m_entry tested before it.
    const std::weak_ptr<SubVideoHighlight> asked = m_entry;
    QPointer<SubVideoNavigatorCell> self(this);
    getThumbnail(m_entry, m_entry->start(), [self, asked](std::optional<QImage> image) {
        if (!self || !self->m_entry || self->m_entry != asked.lock())
            return;
        // Only a missing image leads to a retry. An image that is present but null counts as an
        // answer: the preview is cleared and the asking ends.
        if (image)
            self->showPicture(image);
        else
            self->m_retry->start();
    });
}

void SubVideoNavigatorCell::showPicture(const std::optional<QImage>& image)
{
    // The whole picture fits inside the preview: 1920 by 1080 becomes 96 by 54, while 640 by 480
    // becomes 72 by 54 with the black background at its sides.
    if (image && !image->isNull())
        m_preview->setPixmap(QPixmap::fromImage(
            image->scaled(previewWidth, previewHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    else
        m_preview->clear();
    m_indicator->hide();
}

bool SubVideoNavigatorCell::hasPicture() const
{
    return !m_preview->pixmap().isNull();
}

bool SubVideoNavigatorCell::retryPending() const
{
    // True only between an empty answer and the next attempt, not while a request is still
    // unanswered.
    return m_retry->isActive();
}
