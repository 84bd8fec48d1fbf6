#pragma once

#include "widgets/QorlViewController.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class HeskProject;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The project browser: the logged-in person's e-mail, the organisations that allow downloads, the selected
// organisation's projects (searchable by name or owner, sortable by column, each with a mark that lives on the
// project), the download folder, and Download, which makes one download row per marked project. The projects
// are those of the login reply: the browser asks the service nothing itself. Main thread only.
class HeskDownloadProjectViewController : public QorlViewController {
    Q_OBJECT
public:
    explicit HeskDownloadProjectViewController(QWidget* parent = nullptr);

    // Fills the whole form; closes the window (after an alert) when nobody is logged in.
    void refresh();
    // The pop-up's organisation's projects, in name order.
    void loadProjects();
    // Marks or unmarks the project at a row of the table.
    void toggleProject(int row);
    // Sorts all projects (also those the search hides) by a field ("name", "owner", "createdOn", "changedOn").
    void sortProjects(const QString& key, bool ascending);
    // One download row per marked project, then the window closes; alerts, and stays, without login or folder.
    void startDownload();

    const std::vector<std::shared_ptr<HeskProject>>& allProjects() const { return m_allProjects; }
    // The projects the table shows: all, or those whose name or owner contains the search text (any case).
    std::vector<std::shared_ptr<HeskProject>> visibleProjects() const;

    QLabel* email() const { return m_email; }
    QComboBox* organisationsPopUp() const { return m_organisationsPopUp; }
    QLineEdit* searchProjects() const { return m_searchProjects; }
    QTableWidget* projects() const { return m_projects; }
    QLineEdit* downloadLocation() const { return m_downloadLocation; }
    QPushButton* downloadButton() const { return m_downloadButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    std::function<void()> closeWindow;

private:
    void reloadTable();
    void chooseLocation();
    void setProjectsOf(qint64 tag);

    QLabel* m_email = nullptr;
    QComboBox* m_organisationsPopUp = nullptr;
    QLineEdit* m_searchProjects = nullptr;
    QTableWidget* m_projects = nullptr;
    QLineEdit* m_downloadLocation = nullptr;
    QPushButton* m_downloadButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    std::vector<std::shared_ptr<HeskProject>> m_allProjects;
    // Set while the table is being filled, so that filling is not taken for the user's marks.
    bool m_reloading = false;
};
