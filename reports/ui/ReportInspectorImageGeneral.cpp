/*
 * Extends the label inspector with a picture well and two flip buttons for image items. A picture
 * chosen in the well arrives through a notification and goes to imageChanged(), while a click on a
 * flip segment goes to flip(); both write to the report inside applyEdit(). The fill overrides run
 * the label version first and then set the well, which shows a picture only for a single selected
 * image. The label rows that do not suit images are hidden, not removed, so the base class can go
 * on filling them.
 */
#include "reports/ui/ReportInspectorImageGeneral.h"

#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "playlist/ui/ImageViewWithFinder.h"
#include "reports/Report.h"
#include "reports/ReportItemImage.h"
#include "widgets/ColorWell.h"
#include "widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QPointer>

ReportInspectorImageGeneral::ReportInspectorImageGeneral(QWidget* parent)
    : ReportInspectorLabelGeneral(parent)
{
    setObjectName(QStringLiteral("ReportInspectorImageGeneral"));
    // Images have no shape: the label's shape, draw style and background colour rows stay out of sight.
    for (QWidget* row : std::initializer_list<QWidget*> { shape(), drawStyle(), backgroundColor() })
        form()->setRowVisible(row, false);
    m_image = new ImageViewWithFinder(this);
    m_image->setObjectName(QStringLiteral("image"));
    m_image->setMinimumHeight(120);
    // Rows 0 and 1 put the well and the flip buttons above the label's own rows, which move down
    // by two.
    form()->insertRow(0, localized("Picture", "report image inspector"), m_image);
    m_imageFlip = new SegmentedControl({ localized("Mirror", "report image inspector: mirror left to right"),
                                           localized("Flip", "report image inspector: turn upside down") },
        SegmentedControl::Tracking::selectAny, this);
    m_imageFlip->setObjectName(QStringLiteral("imageFlip"));
    form()->insertRow(1, QString(), m_imageFlip);
    connect(m_imageFlip, &SegmentedControl::segmentClicked, this, [this](int segment) {
        // The segments act as buttons.
        m_imageFlip->setSelected(segment, false);
        flip(segment);
    });
    // The well is this inspector's own: a picture chosen in another window's well never reaches this report.
    m_chosenObserver = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::updateImageViewWithFinderImage), m_image,
        [self = QPointer<ReportInspectorImageGeneral>(this)](const Notification&) {
            // The QPointer turns null once the inspector is destroyed, so a late notification does
            // nothing.
            if (self)
                self->imageChanged();
        });
    // The base constructor has already called refresh(), but virtual calls made there cannot reach
    // this class. This second run can, and it has to come after m_image is created because the
    // overrides below dereference it.
    refresh();
}

ReportInspectorImageGeneral::~ReportInspectorImageGeneral()
{
    NotificationCenter::defaultCenter().removeObserver(m_chosenObserver);
}

std::shared_ptr<ReportItemImage> ReportInspectorImageGeneral::selectedImage() const
{
    return std::dynamic_pointer_cast<ReportItemImage>(singleItem());
}

bool ReportInspectorImageGeneral::inspects(const ReportItem& item) const
{
    return dynamic_cast<const ReportItemImage*>(&item) != nullptr;
}

void ReportInspectorImageGeneral::imageChanged()
{
    const auto item = selectedImage();
    // The well edits exactly one image, so without a single selected image nothing is written.
    if (!item || !editedItems())
        return;
    // A refused file leaves the well empty: the item keeps its picture.
    if (!m_image->image()) {
        m_image->setImage(item->image());
        return;
    }
    const QImage picture = *m_image->image();
    applyEdit([&item, &picture](Report& report, const auto&) {
        report.setItemValueImage({ item }, ReportItemLabelImageSetValueForType::backgroundImage, picture);
    });
}

void ReportInspectorImageGeneral::flip(int segment)
{
    const auto items = editedItems();
    if (!items)
        return;
    const auto images = reportInspectorItemsOf<ReportItemImage>(*items);
    // Leaves before any undo group is opened when no selected image has a picture.
    if (std::none_of(images.begin(), images.end(), [](const auto& image) { return image->image().has_value(); }))
        return;
    applyEdit([&images, segment](Report& report, const auto&) {
        UndoManager* undo = report.undoManager();
        // The report may have no undo manager; the pictures are then flipped all the same, just
        // without a group.
        if (undo)
            undo->beginUndoGrouping();
        for (const auto& image : images) {
            if (!image->image())
                continue;
            // By default mirrored() flips vertically only. In a 100 by 50 picture the pixel at (0,
            // 0) moves to (99, 0) for segment 0 and to (0, 49) otherwise.
            const QImage flipped = segment == 0 ? image->image()->mirrored(true, false) : image->image()->mirrored();
            report.setItemValueImage({ image }, ReportItemLabelImageSetValueForType::backgroundImage, flipped);
        }
        if (undo) {
            undo->setActionName(localized("flip image", "Flip image"));
            undo->endUndoGrouping();
        }
    });
    if (const auto single = selectedImage())
        m_image->setImage(single->image());
}

void ReportInspectorImageGeneral::resetControls()
{
    ReportInspectorLabelGeneral::resetControls();
    // Undoes the disabling that fillFromItems() leaves behind after a selection of several images.
    m_image->setEnabled(true);
}

void ReportInspectorImageGeneral::fillFromItem(const std::shared_ptr<ReportItem>& item)
{
    ReportInspectorLabelGeneral::fillFromItem(item);
    // Relies on the item being a ReportItemImage, the type inspects() tests for.
    m_image->setImage(std::dynamic_pointer_cast<ReportItemImage>(item)->image());
}

void ReportInspectorImageGeneral::fillFromItems(const std::vector<std::shared_ptr<ReportItem>>& items)
{
    ReportInspectorLabelGeneral::fillFromItems(items);
    // One picture cannot stand for several items.
    m_image->setImage(std::nullopt);
    m_image->setEnabled(false);
}

void ReportInspectorImageGeneral::updateEnabledControls()
{
    // The background result tints the picture, whatever the (hidden) shape.
    overwriteBackground()->setEnabled(true);
}

// Reached from the background switch of the label inspector, inside the same edit and before the
// new value is set, whether the switch goes on or off.
void ReportInspectorImageGeneral::willSetBackgroundResult(const std::vector<std::shared_ptr<ReportItem>>& items)
{
    for (const auto& image : reportInspectorItemsOf<ReportItemImage>(items))
        image->clearTint();
}
