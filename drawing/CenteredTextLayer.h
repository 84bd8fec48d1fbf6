#pragma once

#include "platform/TextLayer.h"

// The caption layer of framed shapes and spotlights: a text layer whose text sits in the middle of its height.
class CenteredTextLayer : public TextLayer {
public:
    static std::shared_ptr<CenteredTextLayer> make() { return std::make_shared<CenteredTextLayer>(); }

protected:
    Qt::Alignment verticalAlignment() const override { return Qt::AlignVCenter; }
};
