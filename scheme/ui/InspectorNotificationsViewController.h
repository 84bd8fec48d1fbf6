#pragma once

#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "widgets/QorlViewController.h"

#include <QPointer>

#include <memory>

class HighlightButton;
class QCheckBox;
class QLabel;
class QLineEdit;

// Inspector 4 of the scheme editor: whether pressing the selected buttons sends a desktop notification, and its
// text. A single Visual button shows nothing to edit; several buttons are edited together whatever their kinds.
// Each change is one undo step of the board's multi-button setters; an emptied text removes the custom text.
class InspectorNotificationsViewController : public QorlViewController {
    Q_OBJECT
public:
    explicit InspectorNotificationsViewController(HighlightschemeDocument* document, QWidget* parent = nullptr);

    HighlightschemeDocument* schemeDocument() const { return m_document.data(); }
    std::shared_ptr<HighlightButton> selectedButton() const;
    void update();
    void showNoSelection();
    void showSingleSelection(const HighlightButton& button);
    void showMultipleSelection(const Highlightscheme::ButtonList& buttons);

    QCheckBox* sendNotifications() const { return m_sendNotifications; }
    QLineEdit* customNotificationText() const { return m_customNotificationText; }

    void sendNotificationsClicked();
    // The field's text was committed.
    void customNotificationTextCommitted();

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<Highlightscheme> scheme() const;
    Highlightscheme::ButtonList selectedButtons() const;
    void enableAll(bool on);

    QPointer<HighlightschemeDocument> m_document;
    QCheckBox* m_sendNotifications = nullptr;
    QLabel* m_labelCustomNotificationText = nullptr;
    QLineEdit* m_customNotificationText = nullptr;
};
