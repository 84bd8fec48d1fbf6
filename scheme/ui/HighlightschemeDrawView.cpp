/*
 * Paints a board's buttons, keeps the view large enough for them and lets the variables in their
 * names be changed by context menu. Buttons are painted in list order, so later ones lie on top,
 * and the menu searches the list backwards to match. The board reports button state changes
 * through an observer, which marks just that button's area for repainting. A menu choice runs
 * through changeVariable() into renameVariable(), which updates the board and the preferences and
 * then repaints.
 */
#include "scheme/ui/HighlightschemeDrawView.h"

#include "platform/KeyedCoding.h"
#include "platform/Localized.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightVariable.h"
#include "scheme/Highlightscheme.h"
#include "scheme/ui/HighlightButtonDraw.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/StringExtensions.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

HighlightschemeDrawView::HighlightschemeDrawView(QWidget* parent)
    : QWidget(parent)
{
    // A parent given to the constructor is picked up here, since event() of this class cannot run
    // while the base class is being built. The virtual updateFrameSize() called from there is this
    // class's own version, not a subclass's.
    watchParent();
}

// The owner clears the board before the view goes (which disposes it); a board still set is left as it is.
HighlightschemeDrawView::~HighlightschemeDrawView()
{
    if (m_highlightscheme)
        m_highlightscheme->removeButtonStateObserver(m_buttonStateToken);
}

void HighlightschemeDrawView::setHighlightscheme(std::shared_ptr<Highlightscheme> scheme)
{
    // The old board is kept in a local so that its observer is removed with the old token before a
    // new token overwrites it. For the same board set again, this removes and re-adds the
    // observer, leaving one registration and no disposal. A different board is disposed only after
    // the member already points to its successor.
    std::shared_ptr<Highlightscheme> old = std::move(m_highlightscheme);
    m_highlightscheme = std::move(scheme);
    if (old)
        old->removeButtonStateObserver(m_buttonStateToken);
    if (old && old != m_highlightscheme)
        old->dispose();
    // A button that ends by itself (a light-up, a countdown) is drawn again when it ends, not only while it runs.
    if (m_highlightscheme) {
        m_buttonStateToken = m_highlightscheme->addButtonStateObserver(
            [this](HighlightButton& button) { setNeedsDisplay(button); });
    }
    updateFrameSize();
}

void HighlightschemeDrawView::highlightschemeDidChange()
{
    update();
}

void HighlightschemeDrawView::updateFrameSize()
{
    const QWidget* parent = parentWidget();
    if (!parent)
        return;
    // Starting from the parent's size each time lets the view shrink again after a button moved
    // back. With a parent of 800 by 600 and a button area ending at 950.5 by 400, the view becomes
    // 951 by 600; rounding up keeps the last fraction visible.
    double width = parent->width();
    double height = parent->height();
    if (m_highlightscheme) {
        for (const auto& button : m_highlightscheme->highlightButtons()) {
            const QRectF area = dirtyRect(*button);
            width = std::max(width, area.right());
            height = std::max(height, area.bottom());
        }
    }
    resize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

QRectF HighlightschemeDrawView::dirtyRect(HighlightButton& button)
{
    return button.rectWithInset();
}

void HighlightschemeDrawView::setNeedsDisplay(HighlightButton& button)
{
    // The aligned rectangle rounds outwards: an area from 10.4 to 50.2 is repainted from 10 to 51,
    // so no antialiased edge stays behind.
    update(dirtyRect(button).toAlignedRect());
}

void HighlightschemeDrawView::drawButton(HighlightButton& button, QPainter& painter)
{
    HighlightButtonDraw::draw(painter, button, false, 1.0);
}

void HighlightschemeDrawView::paintEvent(QPaintEvent* event)
{
    if (!m_highlightscheme)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRegion& region = event->region();
    // A copy: painting may not change the list, but a button's redraw must not lose its place if it does.
    const Highlightscheme::ButtonList buttons = m_highlightscheme->highlightButtons();
    // The same outward rounding as in setNeedsDisplay() is used for the test, so a button marked
    // there is also found here. displayed() is called only for buttons really drawn in this pass.
    for (const auto& button : buttons) {
        if (region.intersects(dirtyRect(*button).toAlignedRect())) {
            drawButton(*button, painter);
            button->displayed();
        }
    }
}

QMenu* HighlightschemeDrawView::menuForPoint(const QPointF& point)
{
    if (!m_highlightscheme)
        return nullptr;
    const Highlightscheme::ButtonList& buttons = m_highlightscheme->highlightButtons();
    std::shared_ptr<HighlightButton> hit;
    // Going backwards lets the topmost matching button win. Buttons without both brackets in their
    // name are skipped even when they lie on top, so one beneath them can still offer its menu.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        const QString& name = (*it)->rawName();
        if (name.contains(QLatin1Char('[')) && name.contains(QLatin1Char(']')) && (*it)->outlineContains(point)) {
            hit = *it;
            break;
        }
    }
    if (!hit)
        return nullptr;

    auto* menu = new QMenu(this);
    const std::shared_ptr<Highlightscheme> scheme = hit->highlightscheme();
    // A button that has lost its board gives an empty menu instead of null, so the caller still
    // has a menu to delete.
    if (!scheme)
        return menu;
    const QStringList variables = tokens(hit->rawName(), QLatin1Char('['), QLatin1Char(']'));
    auto addItem = [this, menu](const QString& title, const QVariantMap& data) {
        QAction* action = menu->addAction(title);
        action->setData(data);
        connect(action, &QAction::triggered, this, [this, action] { changeVariable(action); });
    };
    for (qsizetype index = 0; index < variables.size(); ++index) {
        const QString& variable = variables[index];
        if (index > 0)
            menu->addSeparator();
        // This item carries only the variable's name. The missing second key is how
        // changeVariable() knows that it must ask for the text.
        addItem(
            localized("Set a new name for %@", "context menu highlightscheme editor, arg = variable name", variable),
            { { QString::fromLatin1(customStringKey), variable } });
        // Every replacement known on the board is offered for each variable, not just the
        // variable's own. Two variables in the name and three known replacements give 2 × (1 + 3)
        // = 8 items and one separator.
        for (const auto& known : scheme->variables()) {
            if (!known || !known->replacementName())
                continue;
            const QString& replacement = *known->replacementName();
            addItem(localized("Change %@ to %@",
                        "context menu highlightscheme editor, arg = variable name, replacement name", variable,
                        replacement),
                { { QString::fromLatin1(customStringKey), variable },
                    { QString::fromLatin1(customString2Key), replacement } });
        }
    }
    return menu;
}

void HighlightschemeDrawView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = menuForPoint(event->pos());
    if (!menu) {
        // An ignored event goes on to the parent widget, which may offer a menu of its own.
        event->ignore();
        return;
    }
    // popup() returns while the menu is still open, so it cannot be deleted here; closing it does
    // that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void HighlightschemeDrawView::changeVariable(QAction* sender)
{
    if (!sender)
        return;
    const QVariantMap data = sender->data().toMap();
    const QString name = data.value(QString::fromLatin1(customStringKey)).toString();
    if (name.isEmpty())
        return;
    const QVariant offered = data.value(QString::fromLatin1(customString2Key));
    if (offered.isValid()) {
        renameVariable(name, offered.toString());
        return;
    }
    // The answer may arrive after the view is gone, hence the guarded pointer. A cancelled
    // question gives no value and changes nothing.
    QPointer<HighlightschemeDrawView> self(this);
    Functions::askTextOkCancel(localized("Please provide a new name to use for %@", "change variable", name), QString(),
        false, window(), [self, name](std::optional<QString> answer) {
            if (self && answer)
                self->renameVariable(name, *answer);
        });
}

void HighlightschemeDrawView::renameVariable(const QString& name, const QString& newName)
{
    if (newName.isEmpty())
        return;
    HighlightVariable::registerKeyedClass();
    std::vector<std::shared_ptr<HighlightVariable>> remembered;
    const QVariant stored = Preferences::get(PreferenceIdentifier::Highlight::HighlightVariables, QVariantList {});
    if (stored.typeId() == QMetaType::QVariantList) {
        // Elements that do not decode to a variable are left out, which is why the search in this
        // list below needs no null check, unlike the one in the board's list.
        for (const QVariant& element : stored.toList()) {
            if (auto variable = KeyedCoding::fromVariantAs<HighlightVariable>(element))
                remembered.push_back(std::move(variable));
        }
    }
    if (!m_highlightscheme)
        return;
    const auto& variables = m_highlightscheme->variables();
    const auto own = std::find_if(variables.begin(), variables.end(),
        [&](const std::shared_ptr<HighlightVariable>& variable) { return variable && variable->name() == name; });
    if (own == variables.end())
        return;
    (*own)->setReplacementName(newName);

    // With "player" renamed to "Anna", a remembered "player" entry is changed in place; if there
    // is none, a new entry is appended. Either way the other remembered variables are written back
    // with it, as the whole list is stored at once.
    const auto entry = std::find_if(remembered.begin(), remembered.end(),
        [&](const std::shared_ptr<HighlightVariable>& variable) { return variable->name() == name; });
    if (entry != remembered.end())
        (*entry)->setReplacementName(newName);
    else
        remembered.push_back(std::make_shared<HighlightVariable>(name, newName));
    QVariantList list;
    for (const auto& variable : remembered)
        list.append(KeyedCoding::toVariant(variable));
    Preferences::set(PreferenceIdentifier::Highlight::HighlightVariables, list);

    // All buttons are cleared, since several may use the same variable. This has to precede the
    // repaint, or they could be drawn with their former text.
    for (const auto& button : m_highlightscheme->highlightButtons())
        button->clearCaptionCaches();
    highlightschemeDidChange();
}

bool HighlightschemeDrawView::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        watchParent();
    return QWidget::event(event);
}

bool HighlightschemeDrawView::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: the base class's answer is returned, so the parent still handles
    // its own resize.
    if (watched == m_watchedParent && event->type() == QEvent::Resize)
        updateFrameSize();
    return QWidget::eventFilter(watched, event);
}

// The view follows its parent's size, as a board fills the visible part of its scroll area.
void HighlightschemeDrawView::watchParent()
{
    // Does nothing for an unchanged parent, so the filter is not installed anew. The watched
    // parent is a QPointer: if it was destroyed it reads as null, and no filter is removed from a
    // dead object.
    if (m_watchedParent == parentWidget())
        return;
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = parentWidget();
    if (m_watchedParent)
        m_watchedParent->installEventFilter(this);
    updateFrameSize();
}
