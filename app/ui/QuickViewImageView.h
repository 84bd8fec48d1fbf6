#pragma once

#include <QImage>
#include <QWidget>

// The quick view's still picture, drawn whole (aspect-fit, centred) over what lies behind it. The picture is
// scaled as it is painted, so showing a full-size slide costs no separate resampling. Main thread only.
class QuickViewImageView : public QWidget {
    Q_OBJECT
public:
    explicit QuickViewImageView(QWidget* parent = nullptr);

    const QImage& image() const { return m_image; }
    void setImage(const QImage& image);
    void clear() { setImage(QImage()); }
    // Where the picture is drawn; empty without one.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};
