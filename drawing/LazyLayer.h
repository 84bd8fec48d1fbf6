#pragma once

#include <memory>

// A drawing's sublayer made on first use and kept for the object's life, so its layer list keeps one length.
template <class LayerType> const std::shared_ptr<LayerType>& lazyLayer(std::shared_ptr<LayerType>& layer)
{
    if (!layer)
        layer = LayerType::make();
    return layer;
}
