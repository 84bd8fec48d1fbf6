#pragma once

#include "video/AnglePosition.h"

#include <QUuid>

#include <memory>
#include <vector>

// An arrangement of a project's angles in one picture. Highlights key their per-layout still frames and
// drawings by `uuid`.
class AngleLayout {
public:
    explicit AngleLayout(const QUuid& uuid = QUuid::createUuid())
        : uuid(uuid)
    {
    }

    QUuid uuid;
    std::vector<AnglePosition> positions;
};
