#pragma once

#include "platform/TextLayer.h"
#include "playlist/PlaylistTitleSlideFontSize.h"
#include "playlist/PlaylistTitleSlideLayoutType.h"

#include <QFont>
#include <QRectF>
#include <QString>

// The text of a title-slide element. It sizes its font to its box: titles and subtitles on one line at the largest
// whole size that fits, body text wrapped at a size proportional to the slide's width, so that a slide looks the
// same at every size. Main thread only.
class TitleSlideTextLayer : public TextLayer {
public:
    static std::shared_ptr<TitleSlideTextLayer> make() { return std::make_shared<TitleSlideTextLayer>(); }

    TitleSlideTextLayer();

    QString fontFamilyName;
    PlaylistTitleSlideLayoutType type = PlaylistTitleSlideLayoutType::Title;
    PlaylistTitleSlideFontSize textFontSize = PlaylistTitleSlideFontSize::Medium;

    static constexpr int smallestFitSize = 4;
    static constexpr int largestFitSize = 500;
    static constexpr int firstFitSize = 100;

    // The box the layer covers in its superlayer, its turn included. A quarter turn set before keeps the text
    // sideways inside the box.
    QRectF outerFrame() const;
    void setOuterFrame(const QRectF& frame);

    void fitText();
    // How many sizes the last fit measured.
    int lastFitMeasurements() const { return m_measurements; }

    // The font of a stored name at a size in layer units; the system font for a name not installed. The name of
    // the default font is drawn with its free stand-in.
    static QFont fontNamed(const QString& name, double pixelSize);
    // "left", "center", "right", "justified", "natural" as alignment flags.
    static Qt::Alignment alignmentFlags(const QString& mode);

    void paintContent(QPainter& painter, double localTime) const override;

private:
    int m_measurements = 0;
};
