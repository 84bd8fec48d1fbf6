#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QTimer;
class SubVideoHighlight;

// One row of a sub-video window's navigator: the entry's picture (a busy bar while it is not there), its title and
// its number among the rows that are not group headers. The picture is asked of `getThumbnail`; while it is not
// there yet the row asks again every half second. A row given another entry ignores a late answer for the old one.
class SubVideoNavigatorCell : public QWidget {
    Q_OBJECT
public:
    // Takes the entry, its composition start and a completion with the picture or nothing; answers at once.
    using ThumbnailSource = std::function<void(const std::shared_ptr<SubVideoHighlight>& entry, double seconds,
        const std::function<void(std::optional<QImage>)>& completion)>;

    explicit SubVideoNavigatorCell(QWidget* parent = nullptr);

    ThumbnailSource getThumbnail;

    void configure(const std::shared_ptr<SubVideoHighlight>& entry, int number);
    void loadThumbnail();

    const std::shared_ptr<SubVideoHighlight>& subVideoHighlight() const { return m_entry; }
    QLabel* previewImageView() const { return m_preview; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* countLabel() const { return m_count; }
    QProgressBar* indicatorView() const { return m_indicator; }
    bool hasPicture() const;
    bool retryPending() const;

    static constexpr int previewWidth = 96;
    static constexpr int previewHeight = 54;

private:
    void showPicture(const std::optional<QImage>& image);

    QLabel* m_count = nullptr;
    QLabel* m_preview = nullptr;
    QProgressBar* m_indicator = nullptr;
    QLabel* m_title = nullptr;
    std::shared_ptr<SubVideoHighlight> m_entry;
    QTimer* m_retry = nullptr;
};
