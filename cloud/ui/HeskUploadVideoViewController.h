#pragma once

#include "cloud/HeskUploadRow.h"
#include "widgets/QorlViewController.h"
#include "widgets/VCollectionView.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HeskOrganisation;
class HeskUserGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The upload-video form: the destination (organisation and folder of the logged-in person), name and
// description, the recipients chosen from the organisation's groups and members, and the export choices. Its
// upload button checks the entries, stores the choices and queues one upload row; the form keeps nothing of it.
// Main thread.
class HeskUploadVideoViewController : public QorlViewController, private VCollectionViewDelegate {
    Q_OBJECT
public:
    explicit HeskUploadVideoViewController(QWidget* parent = nullptr);
    ~HeskUploadVideoViewController() override;

    // Fills the form for one upload; closes the window (through `closeWindow`) when nobody is logged in.
    void configure(HeskUploadVideo video, const QString& name, QPointer<QObject> sourceView);
    // Closes the form's window; set by the window controller.
    std::function<void()> closeWindow;

    // The actions.
    void organisationChange();
    void searchUsersAndGroups();
    void selectedUserOrGroup();
    void cancelButton();
    void upload();

    // Groups, then members, without the chosen ones and filtered by the search text.
    std::vector<std::shared_ptr<HeskUserGroup>> visibleUsersAndGroups() const;
    const std::vector<std::shared_ptr<HeskUserGroup>>& allSelectedUsersAndGroups() const
    {
        return m_allSelectedUsersAndGroups;
    }
    void removeItems(VCollectionView* collectionView, const std::set<int>& indexes) override;

    // The item's size for the chosen recipient at `index`.
    QSize recipientItemSize(int index) const;

    QLabel* email() const { return m_email; }
    QComboBox* organisationsPopUp() const { return m_organisationsPopUp; }
    QComboBox* folderPopUp() const { return m_folderPopUp; }
    QLineEdit* nameText() const { return m_nameText; }
    QLineEdit* descriptionText() const { return m_descriptionText; }
    QLineEdit* searchField() const { return m_searchUsersAndGroups; }
    QTableWidget* usersAndGroups() const { return m_usersAndGroups; }
    VCollectionView* selectedUsersAndGroups() const { return m_selectedUsersAndGroups; }
    QCheckBox* sendNotifications() const { return m_sendNotifications; }
    QCheckBox* includeOverlayText() const { return m_includeOverlayText; }
    QCheckBox* includeDrawings() const { return m_includeDrawings; }
    QCheckBox* includeAudio() const { return m_includeAudio; }
    QPushButton* uploadButton() const { return m_uploadButton; }

private:
    void fillUsersAndGroups(const std::shared_ptr<HeskOrganisation>& organisation);
    void reloadTable();
    void reloadCollection();
    void alert(const QString& message) const;

    std::vector<std::shared_ptr<HeskUserGroup>> m_allSelectedUsersAndGroups;
    std::vector<std::shared_ptr<HeskUserGroup>> m_allUsersAndGroups;
    QLineEdit* m_searchUsersAndGroups = nullptr;
    QLabel* m_email = nullptr;
    QComboBox* m_organisationsPopUp = nullptr;
    QLineEdit* m_nameText = nullptr;
    QLineEdit* m_descriptionText = nullptr;
    QComboBox* m_folderPopUp = nullptr;
    QTableWidget* m_usersAndGroups = nullptr;
    VCollectionView* m_selectedUsersAndGroups = nullptr;
    QCheckBox* m_sendNotifications = nullptr;
    QCheckBox* m_includeOverlayText = nullptr;
    QCheckBox* m_includeDrawings = nullptr;
    QCheckBox* m_includeAudio = nullptr;
    QPushButton* m_uploadButton = nullptr;
    std::optional<HeskUploadVideo> m_video;
    // Kept while the form is open; nothing is asked of it.
    QPointer<QObject> m_subVideoView;
};
