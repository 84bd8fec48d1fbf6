#include "capture/ui/CapturePresetSelectionView.h"

#include "capture/CapturePresetSources.h"
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"

#include <QHBoxLayout>
#include <QLineEdit>

CapturePresetSelectionView::CapturePresetSelectionView(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    name = new QLineEdit(this);
    name->setObjectName(QStringLiteral("presetNameField"));
    layout->addWidget(name);
    connect(name, &QLineEdit::returnPressed, this, &CapturePresetSelectionView::commitName);
}

void CapturePresetSelectionView::reset()
{
    updateDelegate.reset();
    uuid.reset();
    name->clear();
}

void CapturePresetSelectionView::commitName()
{
    const auto preset = updateDelegate.lock();
    if (!preset || !uuid)
        return;
    preset->save(*uuid, name->text());
    if (auto* outline = CaptureDeviceSelectionMenuViewController::of(this))
        outline->selectItem(CaptureDeviceSelectionMenuViewController::identity(*uuid));
}
