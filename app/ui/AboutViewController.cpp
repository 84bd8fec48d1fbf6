/*
 * Builds the about box in two steps: the constructor lays out four centred labels, and viewDidLoad
 * fills in the version, the build and the rights notice. Until viewDidLoad has run, only the name
 * has text.
 */
#include "app/ui/AboutViewController.h"

#include "platform/Localized.h"
#include "services/Bundle.h"
#include "services/Preferences.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

AboutViewController::AboutViewController(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("AboutViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 28, 40, 28);
    layout->setSpacing(8);
    auto* name = new QLabel(QStringLiteral("Quorlane"), this);
    QFont nameFont = name->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 2.2);
    name->setFont(nameFont);
    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_buildLabel = new QLabel(this);
    m_buildLabel->setObjectName(QStringLiteral("buildLabel"));
    m_buildLabel->setForegroundRole(QPalette::PlaceholderText);
    m_copyright = new QLabel(this);
    m_copyright->setObjectName(QStringLiteral("copyright"));
    m_copyright->setWordWrap(true);
    // A word-wrapped label can shrink to a narrow column; this minimum keeps the notice wide. With
    // the side margins of 40 each, the content is at least 460 wide.
    m_copyright->setMinimumWidth(380);
    for (QLabel* label : { name, m_versionLabel, m_buildLabel, m_copyright }) {
        label->setAlignment(Qt::AlignHCenter);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }
}

QString AboutViewController::rightsNotice(int year, const QString& company)
{
    return localized("Copyright © %@ - %@ %@. All rights reserved.", "rights notice on about window",
        QString::number(firstYear), QString::number(year), company);
}

void AboutViewController::viewDidLoad()
{
    // main registers both values at start-up; the fallbacks "0.0.0" and "0" keep the labels
    // readable without them.
    const Bundle bundle = Bundle::main();
    m_versionLabel->setText(localized("Version %@", "The version number of Qorl on about window",
        bundle.shortVersion().value_or(QStringLiteral("0.0.0"))));
    m_buildLabel->setText(
        localized("Build %@", "The build number on about window", bundle.buildVersion().value_or(QStringLiteral("0"))));
    m_copyright->setText(rightsNotice(QDate::currentDate().year(),
        Preferences::getString(QString::fromLatin1(companyNameKey), QStringLiteral("Quorlane"))));
}
