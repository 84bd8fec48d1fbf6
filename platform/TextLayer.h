#pragma once

#include "platform/Layer.h"

#include <QFont>
#include <QString>

// A layer that draws a text upright in its bounds (the y-up space is flipped back for the glyphs). The font's size
// is `fontSize` layer units.
class TextLayer : public Layer {
public:
    static std::shared_ptr<TextLayer> make() { return std::make_shared<TextLayer>(); }

    QString string;
    QFont font;
    double fontSize = 36;
    QColor foregroundColor = Qt::white;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wrapped = false;

    // `font` at the size the layer draws it, for measuring what it will show.
    QFont drawnFont() const;
    void paintContent(QPainter& painter, double localTime) const override;

protected:
    // Where the text sits in the box's height: at the top, as the platform's text layers draw it.
    virtual Qt::Alignment verticalAlignment() const { return Qt::AlignTop; }
};
