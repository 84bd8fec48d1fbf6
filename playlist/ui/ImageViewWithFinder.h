#pragma once

#include <QImage>
#include <QLabel>

#include <optional>

// A picture well: shows a picture and, on a double click when enabled, lets the analyst choose one from a file;
// a picture file dropped on it is taken the same way, and dropped picture data within the bounds of imageFromData.
// Choosing (or failing to read the chosen file) posts "updateImageViewWithFinderImage" with this view as object.
// Main thread only.
class ImageViewWithFinder : public QLabel {
    Q_OBJECT
public:
    // Pictures above this many pixels are refused: a file is outside input and decoding it costs its full size.
    static constexpr qint64 maximumPixels = 64LL * 1000 * 1000;

    explicit ImageViewWithFinder(QWidget* parent = nullptr);

    const std::optional<QImage>& image() const { return m_image; }
    void setImage(const std::optional<QImage>& image);

    // Reads `path` as a picture of at most `maximumPixels`; the message says why when it cannot.
    static std::optional<QImage> readPicture(const QString& path, QString* message = nullptr);
    // Takes the picture of `path` (none when it cannot be read, with a message shown) and posts the notification.
    void choosePicture(const QString& path);
    // Takes a picture read elsewhere (none: refused, with the message shown) and posts the notification.
    void takePicture(const std::optional<QImage>& picture, const QString& message);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void showImage();

    std::optional<QImage> m_image;
};
