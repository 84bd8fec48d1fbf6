#pragma once

#include "video/AngleLayouts.h"
#include "video/AnglePreview.h"

#include <memory>
#include <vector>

// The live cameras of a capture in source order and the layouts offered for them: one single layout each, the
// built-in layouts for two, three or four cameras (the identities the recorded angles' layouts have), then every
// stored layout preset the cameras can fill, without sound. Rebuilt whole on every change. Main thread only.
class AnglesPreview : public std::enable_shared_from_this<AnglesPreview> {
public:
    int current = 0;
    std::vector<std::shared_ptr<AnglePreview>> items;
    std::shared_ptr<AngleLayouts> layouts = std::make_shared<AngleLayouts>();

    void resetIteration() { current = 0; }
    // The item at `current`, advancing; nothing (and no advance) past the end.
    std::shared_ptr<AnglePreview> next();

    // Links the preview back here and regenerates the layouts.
    void append(std::shared_ptr<AnglePreview> preview);
    void generateLayouts();
};
