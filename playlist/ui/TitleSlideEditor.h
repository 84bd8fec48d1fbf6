#pragma once

#include "playlist/PlaylistTitleSlideData.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class PlaylistTitleSlideLayout;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class TitleSlidesMainView;

// The editor of one title slide: the texts of its elements and its duration over a preview in the layout's
// style. It ends with the edited content and duration, or with none when cancelled. Main thread only.
class TitleSlideEditor : public QDialog {
    Q_OBJECT
public:
    explicit TitleSlideEditor(QWidget* parent = nullptr);

    void load(const std::shared_ptr<PlaylistTitleSlideLayout>& layout, const PlaylistTitleSlideData& data,
        double duration);
    PlaylistTitleSlideData data() const;
    double duration() const;

    QLineEdit* titleField() const { return m_title; }
    QLineEdit* subtitleField() const { return m_subtitle; }
    QPlainTextEdit* textField() const { return m_text; }
    QDoubleSpinBox* durationField() const { return m_duration; }
    TitleSlidesMainView* preview() const { return m_preview; }

    // Called once when the editor ends: the content and duration, or no content when cancelled.
    std::function<void(std::optional<PlaylistTitleSlideData> data, double duration)> callback;

    void done(int result) override;

private:
    void updatePreview();

    std::shared_ptr<PlaylistTitleSlideLayout> m_layout;
    PlaylistTitleSlideData m_data;
    TitleSlidesMainView* m_preview = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_subtitle = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QDoubleSpinBox* m_duration = nullptr;
};
