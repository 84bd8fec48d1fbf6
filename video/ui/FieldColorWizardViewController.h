#pragma once

#include "video/FieldColorWizard.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class AngleVideo;
class Composition;
class Document;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class SerialQueue;

// The field-colour wizard's content: seven steps in which the analyst chooses an angle video, clicks the field on
// a screenshot near its start, in its middle and near its end (each click keys that colour out of the preview at
// once; Skip moves to another moment), and saves the picks as the video's field colours. The step logic and the
// saving rule are FieldColorWizard's; this view shows them and takes the clicks and keys.
class FieldColorWizardViewController : public QWidget {
    Q_OBJECT
public:
    explicit FieldColorWizardViewController(QWidget* parent = nullptr);
    ~FieldColorWizardViewController() override;

    // Back to the welcome step with nothing picked; the video list, the preferred video and the shown picture stay.
    void resetWizard();
    // Before the window shows: takes the videos of `document` (a project's angles, or a stand-alone playlist's
    // highlights') into the pop-up and selects the preferred video when it is among them.
    void viewWillAppear(Document* document);
    void setPreferredAngleVideo(std::shared_ptr<AngleVideo> video) { m_preferredAngleVideo = std::move(video); }
    const std::shared_ptr<AngleVideo>& preferredAngleVideo() const { return m_preferredAngleVideo; }

    // The buttons' actions.
    void nextStep();
    void skipScreenshot();
    void cancelWizard();
    void assetChosen(int index);
    // A click at `point` of the image view: adds the colour there (2 × 2 average of the shown picture) to the
    // screenshot's list and keys the preview with the list. Outside the drawn picture, on a keyed pixel or with no
    // picture nothing is added.
    void pickColor(const QPointF& point);
    // `image` as the unkeyed screenshot of the current step, shown as it is.
    void showScreenshot(const QImage& image);
    // `image` keyed by `colors` (itself for no colours) in the image view; unchanged when the keying fails. The
    // keying runs off the main thread (a 1080p picture takes longer than a click should hold it); the newest
    // request wins and `previewShown` follows.
    void showPreview(const QImage& image, const std::vector<QColor>& colors);
    bool isPreviewPending() const { return m_previewPending; }
    // Delete and Forward Delete: the selected colour leaves the list and the preview is keyed again without it.
    bool deleteSelectedColor();

    FieldColorWizard& wizard() { return m_wizard; }
    int currentStep() const { return m_wizard.currentStep(); }
    const std::vector<std::shared_ptr<AngleVideo>>& angleVideos() const { return m_angleVideos; }
    const std::shared_ptr<AngleVideo>& currentAngleVideo() const { return m_currentAngleVideo; }
    const std::optional<QImage>& currentImage() const { return m_currentImage; }
    // The picture the image view shows now (the keyed preview after a pick).
    const QImage& shownImage() const { return m_shownImage; }
    // Where the image view draws the shown picture, in its own coordinates.
    QRectF drawnImageRect() const;
    // Step indicator 1 ... 6 shows a passed step.
    bool isStepIndicatorDone(int step) const;

    QLabel* mainTitle() const { return m_mainTitle; }
    QPushButton* nextButton() const { return m_btnNext; }
    QPushButton* skipButton() const { return m_btnSkip; }
    QPushButton* cancelButton() const { return m_btnCancel; }
    QComboBox* assetPopUpButton() const { return m_assetPopUpButton; }
    QListWidget* colorTableView() const { return m_colorTableView; }
    QLabel* imageView() const { return m_imageView; }
    QWidget* visibleStepView() const;

signals:
    void previewShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showStep();
    void showLook();
    void takeScreenshot(double time);
    void showImage(const QImage& image);
    void reloadColorTable();
    void showAlert(const QString& text);
    std::optional<double> duration() const;
    QWidget* makeImageView();

    FieldColorWizard m_wizard;
    QPointer<Document> m_document;
    std::vector<std::shared_ptr<AngleVideo>> m_angleVideos;
    std::shared_ptr<AngleVideo> m_currentAngleVideo;
    std::shared_ptr<Composition> m_currentAsset;
    std::shared_ptr<AngleVideo> m_preferredAngleVideo;
    std::optional<QImage> m_currentImage;
    QImage m_shownImage;
    std::unique_ptr<SerialQueue> m_previewQueue;
    quint64 m_previewGeneration = 0;
    bool m_previewPending = false;

    QLabel* m_mainTitle;
    std::vector<QLabel*> m_steps;
    QStackedWidget* m_views;
    QWidget* m_viewWelcome;
    QWidget* m_viewAsset;
    QWidget* m_viewImage;
    QWidget* m_viewValidate;
    QWidget* m_viewDone;
    QComboBox* m_assetPopUpButton;
    QLabel* m_imageView = nullptr;
    QListWidget* m_colorTableView = nullptr;
    QPushButton* m_btnNext;
    QPushButton* m_btnSkip;
    QPushButton* m_btnCancel;
};
