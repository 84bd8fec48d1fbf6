#pragma once

#include "platform/NotificationCenter.h"
#include "reports/ui/ReportInspectorLabelGeneral.h"

class ImageViewWithFinder;
class ReportItemImage;

// The inspector of image items: the label's text, decoration, text colour, alignment, value format, rotation and
// result switches, without shape, draw style or background colour; the picture well of the one selected image
// (from a drop or a chosen file) and mirroring of the selected pictures as one step.
class ReportInspectorImageGeneral : public ReportInspectorLabelGeneral {
    Q_OBJECT
public:
    explicit ReportInspectorImageGeneral(QWidget* parent = nullptr);
    ~ReportInspectorImageGeneral() override;

    ImageViewWithFinder* image() const { return m_image; }
    SegmentedControl* imageFlip() const { return m_imageFlip; }
    std::shared_ptr<ReportItemImage> selectedImage() const;

    // The well's picture becomes the one selected image's; an empty well removes it.
    void imageChanged();
    // Segment 0 mirrors left to right, 1 turns upside down: every selected picture, one "flip image" step.
    void flip(int segment);

protected:
    bool inspects(const ReportItem& item) const override;
    void resetControls() override;
    void fillFromItem(const std::shared_ptr<ReportItem>& item) override;
    void fillFromItems(const std::vector<std::shared_ptr<ReportItem>>& items) override;
    void updateEnabledControls() override;
    void willSetBackgroundResult(const std::vector<std::shared_ptr<ReportItem>>& items) override;

private:
    ImageViewWithFinder* m_image = nullptr;
    SegmentedControl* m_imageFlip = nullptr;
    ObserverToken m_chosenObserver;
};
