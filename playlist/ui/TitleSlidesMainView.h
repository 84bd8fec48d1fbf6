#pragma once

#include "playlist/PlaylistTitleSlideData.h"

#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>

class Layer;
class PlaylistTitleSlideLayout;

// The title-slide canvas: one layout with one content (the shared placeholder when none), drawn at 16:9 in the
// middle of the view, 40 points in from its edges. Owners set `layout`, `data` and `showMargins`, then call
// showLayout. Main thread only.
class TitleSlidesMainView : public QWidget {
    Q_OBJECT
public:
    static constexpr double inset = 40;

    explicit TitleSlidesMainView(QWidget* parent = nullptr);
    ~TitleSlidesMainView() override;

    QSizeF aspectRatio { 16, 9 };
    std::optional<PlaylistTitleSlideData> data;
    std::shared_ptr<PlaylistTitleSlideLayout> layout;
    bool showMargins = false;

    // Where the slide lies in the view (y down), as the last paint placed it.
    QRectF masterRect() const { return m_masterRect; }
    // The largest rectangle of the aspect ratio centred in `area` less the inset.
    static QRectF slideRect(const QRectF& area, const QSizeF& aspectRatio);

    // Renders `layout` anew at the slide's size; without a layout the canvas keeps what it shows.
    void showLayout();
    // The rendered slide (its root layer), or none.
    const std::shared_ptr<Layer>& slide() const { return m_slide; }
    // The element of `layout` drawn topmost at `point` (view coordinates) by the last rendering; -1 for none.
    int elementAt(const QPointF& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // In the preset window a click on an element picks it in the inspector; elsewhere it selects nothing.
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF m_masterRect;
    std::shared_ptr<Layer> m_slide;
};
