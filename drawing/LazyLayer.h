#pragma once

#include "platform/Layer.h"

#include <initializer_list>
#include <memory>

// A drawing's sublayer made on first use and kept for the object's life, so its layer list keeps one length.
template <class LayerType> const std::shared_ptr<LayerType>& lazyLayer(std::shared_ptr<LayerType>& layer)
{
    if (!layer)
        layer = LayerType::make();
    return layer;
}

// What a reset clears of layers made on first use: one never made (null) has nothing to clear, and asking its
// accessor would make it.
inline void removeSublayersOfMade(std::initializer_list<Layer*> layers)
{
    for (Layer* layer : layers) {
        if (layer)
            layer->removeAllSublayers();
    }
}

inline void removeAnimationsOfMade(std::initializer_list<Layer*> layers)
{
    for (Layer* layer : layers) {
        if (layer)
            layer->removeAllAnimations();
    }
}
