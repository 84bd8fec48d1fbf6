#pragma once

#include <QImage>
#include <QWidget>

// A still picture over the video of a sub-video window: an image item's picture fitted into the view, or a title
// slide in the largest 16:9 rectangle, on black.
class SubVideoPictureView : public QWidget {
    Q_OBJECT
public:
    explicit SubVideoPictureView(QWidget* parent = nullptr);

    void setImage(const QImage& image, bool sixteenByNine);
    const QImage& image() const { return m_image; }
    // Where the picture is drawn in the view.
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    bool m_sixteenByNine = false;
};
