#pragma once

#include <QSizeF>
#include <QString>

#include <memory>

class AnglesPreview;
class CameraEngine;

// A live camera in the capture preview: its title, its engine and the size of its pictures. The preview's
// layouts place it through `AnglePosition::anglePreview`.
class AnglePreview {
public:
    std::weak_ptr<AnglesPreview> angles;
    QString title;
    std::weak_ptr<CameraEngine> cameraEngine;
    QSizeF size;
};
