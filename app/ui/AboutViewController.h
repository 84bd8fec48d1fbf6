#pragma once

#include "widgets/QorlViewController.h"

#include <QDate>

class QLabel;

// The about box's content: the application's name, its version and build, and the maker's rights notice.
class AboutViewController : public QorlViewController {
    Q_OBJECT
public:
    explicit AboutViewController(QWidget* parent = nullptr);

    static constexpr int firstYear = 2017;
    static constexpr const char* companyNameKey = "MakerCompanyName";

    // "Copyright © 2017 - <year> <company>. All rights reserved."
    static QString rightsNotice(int year, const QString& company);

    QLabel* versionLabel() const { return m_versionLabel; }
    QLabel* buildLabel() const { return m_buildLabel; }
    QLabel* copyright() const { return m_copyright; }

protected:
    void viewDidLoad() override;

private:
    QLabel* m_versionLabel = nullptr;
    QLabel* m_buildLabel = nullptr;
    QLabel* m_copyright = nullptr;
};
