/*
 * Creates help buttons and sends their activation to one installed function. installOpener must
 * run before a window asks for its button, since addTo, addToToolbar and placeInCorner return null
 * until then. openHelp looks the function up at each use, so a later replacement serves existing
 * buttons too. A left press and a keyboard click both end in openHelp, which counts the action
 * before it opens anything. A corner button also gets a helper object that follows the window's
 * events.
 */
#include "widgets/HelpButton.h"

#include <QToolBar>

#include "platform/Localized.h"
#include "services/AnalyticsManager.h"

#include <QAbstractSlider>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>

namespace {

constexpr int helpButtonSide = 24;
constexpr int helpButtonCornerMargin = 8;

// The one opener that all buttons share; as a function-local static it exists from the first call,
// whatever the order of static initialisation.
HelpButton::Opener& helpButtonOpener()
{
    static HelpButton::Opener opener;
    return opener;
}

// Keeps a corner button in the bottom left corner of its window as the window changes size.
class HelpButtonCornerKeeper : public QObject {
public:
    // The button is the keeper's QObject parent and deletes it, which also ends the event filter.
    HelpButtonCornerKeeper(HelpButton* button, QWidget* window)
        : QObject(button)
        , m_button(button)
        , m_window(window)
    {
        window->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A layout request counts too: the window's controls can move into the corner without a
        // change of its size.
        if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Show
                || event->type() == QEvent::LayoutRequest))
            place();
        // False lets the window handle the event as usual.
        return false;
    }

private:
    void place()
    {
        if (!m_button || !m_window)
            return;
        // In a window 400 high, the button of 24 goes to y = 368 (400 - 24 - 8).
        m_button->move(helpButtonCornerMargin, m_window->height() - m_button->height() - helpButtonCornerMargin);
        m_button->raise();
        // Waits for a visible window, as its children do not count as visible before that and the
        // search would find nothing.
        if (!m_reserved && m_window->isVisible() && coversAControl()) {
            // A control of the window's own lies in the corner: the window gives the button a strip of its own.
            m_reserved = true;
            // m_reserved is already set here, because new margins can bring events that run
            // place() again, and each run would add another 32 (24 + 8).
            QMargins margins = m_window->contentsMargins();
            margins.setBottom(margins.bottom() + m_button->height() + helpButtonCornerMargin);
            m_window->setContentsMargins(margins);
        }
    }

    bool coversAControl() const
    {
        const QRect spot = m_button->geometry();
        for (QWidget* child : m_window->findChildren<QWidget*>()) {
            // A widget that contains the button would always intersect its spot, so ancestors are
            // passed over.
            if (child == m_button || !child->isVisible() || child->isAncestorOf(m_button))
                continue;
            const bool control = qobject_cast<QAbstractButton*>(child) || qobject_cast<QLineEdit*>(child)
                || qobject_cast<QComboBox*>(child) || qobject_cast<QAbstractSlider*>(child)
                || (qobject_cast<QLabel*>(child) && !static_cast<QLabel*>(child)->text().isEmpty());
            // A nested child's geometry is relative to its own parent, so it is mapped to the
            // window, where `spot` is measured.
            if (control && QRect(child->mapTo(m_window, QPoint(0, 0)), child->size()).intersects(spot))
                return true;
        }
        return false;
    }

    QPointer<HelpButton> m_button;
    QPointer<QWidget> m_window;
    bool m_reserved = false;
};

} // namespace

HelpButton::HelpButton(const QString& anchor, QWidget* parent)
    : QPushButton(QStringLiteral("?"), parent)
    , m_anchor(anchor)
{
    setObjectName(QStringLiteral("helpButton"));
    setToolTip(localized("Help", "tool tip of the help buttons"));
    setAccessibleName(localized("Help", "tool tip of the help buttons"));
    setFixedSize(helpButtonSide, helpButtonSide);
    // Reached by Tab only: a mouse press leaves the focus in the field being edited.
    setFocusPolicy(Qt::TabFocus);
    setStyleSheet(QStringLiteral("QPushButton#helpButton, QPushButton#btnHelp { border-radius: 12px; font-weight: bold; "
                                 "border: 1px solid palette(mid); background: palette(button); padding: 0; }"));
    // Space and Return from the keyboard.
    // The mouse acts on press (below), so only the keyboard clicks.
    connect(this, &QPushButton::clicked, this, &HelpButton::openHelp);
}

void HelpButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QPushButton::mousePressEvent(event);
        return;
    }
    // The base class is not called, so the button never goes down and the release sends no
    // clicked(), which would open the help a second time.
    event->accept();
    openHelp();
}

void HelpButton::openHelp()
{
    const auto location = AnalyticsManager::buttonLocationFromRawValue(m_location);
    AnalyticsManager::shared().track(AnalyticsManager::Event::buttonClicked(
        AnalyticsManager::Action::help, location.value_or(AnalyticsManager::ButtonLocation::unspecified)));
    if (const Opener& opener = helpButtonOpener())
        opener(m_anchor);
}

void HelpButton::installOpener(Opener opener)
{
    helpButtonOpener() = std::move(opener);
}

bool HelpButton::hasOpener()
{
    return bool(helpButtonOpener());
}

HelpButton* HelpButton::addTo(QBoxLayout* row, const QString& anchor, int index)
{
    if (!row || !hasOpener())
        return nullptr;
    // Made without a parent: the layout gives it to the widget the layout is set on.
    auto* button = new HelpButton(anchor);
    row->insertWidget(index, button);
    return button;
}

HelpButton* HelpButton::addToToolbar(QToolBar* toolbar, const QString& anchor)
{
    if (!toolbar || !hasOpener())
        return nullptr;
    // The expanding spacer takes the free width and so pushes the button to the end.
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    auto* button = new HelpButton(anchor, toolbar);
    toolbar->addWidget(button);
    return button;
}

HelpButton* HelpButton::placeInCorner(QWidget* window, const QString& anchor)
{
    if (!window || !hasOpener())
        return nullptr;
    auto* button = new HelpButton(anchor, window);
    new HelpButtonCornerKeeper(button, window);
    // A child added to a window that is already visible stays hidden until it is shown itself.
    button->show();
    return button;
}
