#pragma once

#include "cloud/HeskUploadProject.h"
#include "widgets/QorlViewController.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HeskGroup;
class HeskOrganisation;
class HeskUser;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// The upload-project form: the destination (organisation and folder), name and description, what goes with the
// video (timeline, playlists, audio), notifications, and explicit project permissions per member, for which the
// organisation's permission groups are a shortcut (a double-click applies a group to its members, a second one
// takes it back). Upload checks the entries, stores the choices and queues one upload row with the project's meta;
// the form keeps nothing of it. The switches live on the member records of the logged-in person, so a later form
// shows them as this one left them. Main thread.
class HeskUploadProjectViewController : public QorlViewController {
    Q_OBJECT
public:
    static constexpr int nameColumn = 0;

    explicit HeskUploadProjectViewController(QWidget* parent = nullptr);
    ~HeskUploadProjectViewController() override;

    // Fills the form for one project; closes the window (through `closeWindow`) when nobody is logged in.
    void configure(HeskUploadProject project, const QString& name);
    std::function<void()> closeWindow;

    // The actions.
    void organisationChange();
    void explicitPermissions();
    void searchGroups();
    void selectedGroup();
    void selectDeselectAll();
    void cancelButton();
    void upload();

    // The permission groups after the search filter.
    std::vector<std::shared_ptr<HeskGroup>> visibleGroups() const;
    const std::vector<std::shared_ptr<HeskUser>>& allUsers() const { return m_allUsers; }
    const std::vector<std::shared_ptr<HeskGroup>>& allGroups() const { return m_allGroups; }
    // The groups applied by a double-click, by identity, so that a search or another organisation in between
    // cannot make the record name another group.
    const QStringList& selectedGroups() const { return m_selectedGroups; }
    // The permission table's column with `identifier`; -1 for none.
    static int permissionColumn(const char* identifier);

    QLabel* email() const { return m_email; }
    QComboBox* organisationsPopUp() const { return m_organisationsPopUp; }
    QComboBox* folderPopUp() const { return m_folderPopUp; }
    QLineEdit* nameText() const { return m_nameText; }
    QLineEdit* descriptionText() const { return m_descriptionText; }
    QCheckBox* explicitPermissionsBox() const { return m_explicitPermissions; }
    QWidget* permissionsView() const { return m_permissionsView; }
    QLineEdit* searchGroupsField() const { return m_searchGroups; }
    QTableWidget* groups() const { return m_groups; }
    QTableWidget* userPermissions() const { return m_userPermissions; }
    QCheckBox* sendNotifications() const { return m_sendNotifications; }
    QCheckBox* includeTimeline() const { return m_includeTimeline; }
    QCheckBox* includePlaylists() const { return m_includePlaylists; }
    QCheckBox* includeAudio() const { return m_includeAudio; }
    QPushButton* uploadButton() const { return m_uploadButton; }

private:
    void fillLists(const std::shared_ptr<HeskOrganisation>& organisation);
    void fillGroups(const std::shared_ptr<HeskOrganisation>& organisation);
    void fillUsers(const std::shared_ptr<HeskOrganisation>& organisation);
    void reloadGroups();
    void reloadUserPermissions();
    void permissionEdited(QTableWidgetItem* item);
    void alert(const QString& message) const;

    std::optional<HeskUploadProject> m_project;
    std::vector<std::shared_ptr<HeskUser>> m_allUsers;
    std::vector<std::shared_ptr<HeskGroup>> m_allGroups;
    QStringList m_selectedGroups;
    bool m_reloading = false;

    QLabel* m_email = nullptr;
    QComboBox* m_organisationsPopUp = nullptr;
    QLineEdit* m_nameText = nullptr;
    QLineEdit* m_descriptionText = nullptr;
    QComboBox* m_folderPopUp = nullptr;
    QCheckBox* m_explicitPermissions = nullptr;
    QWidget* m_permissionsView = nullptr;
    QLineEdit* m_searchGroups = nullptr;
    QTableWidget* m_groups = nullptr;
    QTableWidget* m_userPermissions = nullptr;
    QCheckBox* m_sendNotifications = nullptr;
    QCheckBox* m_includeTimeline = nullptr;
    QCheckBox* m_includePlaylists = nullptr;
    QCheckBox* m_includeAudio = nullptr;
    QPushButton* m_uploadButton = nullptr;
};
