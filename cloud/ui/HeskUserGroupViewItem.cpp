/*
 * Draws a chosen recipient as a small symbol above a name and recolours both with the selection.
 * configure and setSelected store their value and then go through updateAppearance, which derives
 * symbol and colour from the stored state. The two static methods give text and size without an
 * item, so a list can measure an entry before creating it.
 */
#include "cloud/ui/HeskUserGroupViewItem.h"

#include "cloud/HeskUser.h"
#include "services/ImageExtensions.h"

#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace {

constexpr int recipientSymbolPixels = 16;

} // namespace

HeskUserGroupViewItem::HeskUserGroupViewItem(QWidget* parent)
    : QWidget(parent)
{
    // The symbol above the name, both centred.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(recipientSymbolPixels, recipientSymbolPixels);
    m_name = new QLabel(this);
    m_name->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_name, 0, Qt::AlignHCenter);
}

QString HeskUserGroupViewItem::shownText(const HeskUserGroup& recipient)
{
    if (const auto* user = dynamic_cast<const HeskUser*>(&recipient))
        return user->firstName;
    return recipient.displayName();
}

QSize HeskUserGroupViewItem::sizeForFittingWidth(int fittingWidth)
{
    // The 4 extra pixels match the left and right layout margins of 2 each. They are added only
    // above 79, so 79 stays 79 while 80 becomes 84.
    return QSize(fittingWidth > 79 ? fittingWidth + 4 : 79, 45);
}

void HeskUserGroupViewItem::configure(std::shared_ptr<HeskUserGroup> recipient)
{
    m_item = std::move(recipient);
    // A null recipient is accepted: the name is empty and updateAppearance falls back to the group
    // symbol.
    m_name->setText(m_item ? shownText(*m_item) : QString());
    updateAppearance();
}

void HeskUserGroupViewItem::setSelected(bool selected)
{
    m_selected = selected;
    updateAppearance();
}

void HeskUserGroupViewItem::updateAppearance()
{
    const bool person = dynamic_cast<const HeskUser*>(m_item.get()) != nullptr;
    const QColor colour = m_selected ? palette().color(QPalette::Highlight) : palette().color(QPalette::WindowText);
    // Loaded at twice the shown size and scaled down smoothly after tinting.
    const QImage symbol
        = bundledSymbolImage(person ? QStringLiteral("person") : QStringLiteral("person.3"), recipientSymbolPixels * 2);
    if (symbol.isNull())
        m_icon->clear();
    else
        m_icon->setPixmap(
            QPixmap::fromImage(tinted(symbol, colour))
                .scaled(recipientSymbolPixels, recipientSymbolPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QPalette text = m_name->palette();
    text.setColor(QPalette::WindowText, colour);
    m_name->setPalette(text);
}
