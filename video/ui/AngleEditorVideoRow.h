#pragma once

#include "video/AngleEditorSession.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Angle;
class AngleVideo;

// One angle's videos as bars on the time axis the editor's rows share (0 to the longest angle's end across
// the row's width). A press on a bar selects it; dragging moves it, or trims it when the press was within
// a few points of either end. Main thread.
class AngleEditorVideoRow : public QWidget {
    Q_OBJECT
public:
    AngleEditorVideoRow(AngleEditorSession& session, const std::shared_ptr<Angle>& angle, QWidget* parent = nullptr);

    static constexpr int handleWidth = 5;

    std::shared_ptr<Angle> angle() const { return m_angle.lock(); }
    // The editor's time as a fraction of the duration, for the marker.
    void setCurrentPosition(double fraction);
    // What a press at `x` hits: the bar and its handle; none strictly outside every bar.
    std::pair<std::shared_ptr<AngleVideo>, AngleEditorSession::Handle> hit(double x) const;
    double xForTime(double time) const;
    double timeForX(double x) const;

    // Where a dragged file or bar would land on this row: green where it fits, red ("Add after") where it
    // would overlap a video and so goes after the last one.
    struct DropPreview {
        double start = 0;
        double duration = 0;
    };
    void setDropPreview(std::optional<DropPreview> preview);
    const std::optional<DropPreview>& dropPreview() const { return m_preview; }
    bool previewOverlaps() const;

signals:
    // A bar was pressed, moved or trimmed: the previews follow.
    void videoPressed();
    void videoChanged();
    void dragFinished();
    // A bar was dragged off its row and let go at `globalPosition`; `grabOffset` is the time between the
    // bar's start and the point where it was held.
    void videoDraggedOver(const std::shared_ptr<AngleVideo>& video, const QPointF& globalPosition, double grabOffset);
    void videoDraggedOut(const std::shared_ptr<AngleVideo>& video, const QPointF& globalPosition, double grabOffset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Everything the row draws but the marker. The row keeps a picture of it, drawn again only when it changes,
    // so that the marker moving (every step and tick) repaints two thin strips from that picture.
    struct Bars {
        struct Video {
            double start, end, wholeStart, wholeEnd;
            bool trimmed, selected;
            QString url;
            bool operator==(const Video&) const = default;
        };
        QSize size;
        std::vector<Video> videos;
        std::optional<std::pair<double, double>> preview; // its bar's left and right end
        bool overlaps = false;
        QColor previewPen, previewFill;
        bool operator==(const Bars&) const = default;
    };
    Bars bars() const;
    void drawBars(QPainter& painter, const Bars& bars) const;
    QRect markerStrip() const;

    AngleEditorSession& m_session;
    std::weak_ptr<Angle> m_angle;
    double m_currentPosition = 0;
    bool m_dragging = false;
    double m_pressX = 0;
    std::shared_ptr<AngleVideo> m_pressed;
    bool m_moving = false;
    std::optional<DropPreview> m_preview;
    QPixmap m_barsPicture;
    Bars m_barsDrawn;
};
