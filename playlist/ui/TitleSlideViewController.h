#pragma once

#include "platform/NotificationCenter.h"
#include "playlist/PlaylistTitleSlideData.h"
#include "widgets/QorlViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ImageViewWithFinder;
class PlaylistTitleSlideLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TitleSlidesMainView;

// The editor of one title slide: the fields its layout uses, a live preview drawn with the layout's style and the
// duration. The preview fills empty fields with the placeholder's values; the result holds the fields exactly as
// typed. The callback gets the content and the duration on save, none and none on cancel, once. Main thread only.
class TitleSlideViewController : public QorlViewController {
    Q_OBJECT
public:
    using Callback = std::function<void(std::optional<PlaylistTitleSlideData>, std::optional<double>)>;

    explicit TitleSlideViewController(QWidget* parent = nullptr);
    ~TitleSlideViewController() override;

    TitleSlidesMainView* previewView() const { return m_previewView; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* subtitleLabel() const { return m_subtitleLabel; }
    QLabel* textLabel() const { return m_textLabel; }
    QLabel* imageFieldTitle() const { return m_imageFieldTitle; }
    QPlainTextEdit* titleField() const { return m_titleField; }
    QPlainTextEdit* subtitleField() const { return m_subtitleField; }
    QPlainTextEdit* textField() const { return m_textField; }
    ImageViewWithFinder* imageField() const { return m_imageField; }
    QLineEdit* timeField() const { return m_timeField; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    std::optional<PlaylistTitleSlideData> previewData;
    const std::shared_ptr<PlaylistTitleSlideLayout>& layout() const { return m_layout; }
    const PlaylistTitleSlideData& returnData() const { return m_returnData; }
    Callback callback;

    // Shows `layout` with `previewData` and only the fields of the element kinds it holds.
    void updatePreview(const std::shared_ptr<PlaylistTitleSlideLayout>& layout);
    // Edits a copy of an existing slide's content.
    void load(const std::shared_ptr<PlaylistTitleSlideLayout>& layout, const PlaylistTitleSlideData& data,
        double duration);
    // Takes the fields into the preview and the result and redraws the preview.
    void readFields();
    // Stores the duration as the next slide's proposal, hands back the result.
    void save();
    void cancel();

signals:
    // After save or cancel: the window that holds the editor closes.
    void finished();

private:
    void finish(std::optional<PlaylistTitleSlideData> data, std::optional<double> duration);
    double duration() const;

    TitleSlidesMainView* m_previewView = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_subtitleLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QLabel* m_imageFieldTitle = nullptr;
    QPlainTextEdit* m_titleField = nullptr;
    QPlainTextEdit* m_subtitleField = nullptr;
    QPlainTextEdit* m_textField = nullptr;
    ImageViewWithFinder* m_imageField = nullptr;
    QLineEdit* m_timeField = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    std::shared_ptr<PlaylistTitleSlideLayout> m_layout;
    PlaylistTitleSlideData m_returnData;
    ObserverToken m_imageObserver;
};

// Opens the editor as a sheet of `parent` (window-modal) for a new slide of `layout` (no `existing`) or for an
// existing slide's content and duration; `callback` as the editor's. The sheet deletes itself when it ends.
TitleSlideViewController* openTitleSlideEditor(QWidget* parent, const std::shared_ptr<PlaylistTitleSlideLayout>& layout,
    const std::optional<std::pair<PlaylistTitleSlideData, double>>& existing, TitleSlideViewController::Callback callback);
// As `openTitleSlideEditor`, but an editor still open (`open`) takes the new slide and callback instead; the old
// callback is dropped uncalled.
TitleSlideViewController* presentTitleSlideEditor(TitleSlideViewController* open, QWidget* parent,
    const std::shared_ptr<PlaylistTitleSlideLayout>& layout,
    const std::optional<std::pair<PlaylistTitleSlideData, double>>& existing, TitleSlideViewController::Callback callback);
