/*
 * Builds one table row from a visibility box, an index, a name, a counter badge and a colour box,
 * and paints the row's background. Changes to `name`, `index` and `count` show only after fill(),
 * which also fetches the colours from Appearance again. A toggle of the box is passed on through
 * visibilityChanged, but not one made by fill().
 */
#include "video/ui/AngleEditorTableItemName.h"

#include "services/Appearance.h"
#include "services/ColorExtensions.h"
#include "widgets/CustomCells.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

AngleEditorTableItemName::AngleEditorTableItemName(QWidget* parent)
    : QWidget(parent)
    , m_angleVisible(new QCheckBox(this))
    , m_indexLabel(new QLabel(this))
    , m_label(new QLabel(this))
    , m_counter(new LabelBadge(this))
    , m_colorBox(new QFrame(this))
{
    setObjectName(QStringLiteral("AngleEditorTableItemName"));
    m_angleVisible->setObjectName(QStringLiteral("angleVisible"));
    m_angleVisible->setFocusPolicy(Qt::NoFocus);
    m_indexLabel->setObjectName(QStringLiteral("indexLabel"));
    m_label->setObjectName(QStringLiteral("label"));
    m_counter->setObjectName(QStringLiteral("counter"));
    m_counter->setAlignment(Qt::AlignCenter);
    m_counter->setMinimumWidth(22);
    m_colorBox->setObjectName(QStringLiteral("colorBox"));
    m_colorBox->setFixedSize(12, 12);
    m_colorBox->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(m_angleVisible);
    layout->addWidget(m_indexLabel);
    // The name takes the spare width, which keeps badge and colour box at the right edge.
    layout->addWidget(m_label, 1);
    layout->addWidget(m_counter);
    layout->addWidget(m_colorBox);
    // The callback is read at each toggle, so it may be set after construction or left empty.
    connect(m_angleVisible, &QCheckBox::toggled, this, [this](bool on) {
        if (visibilityChanged)
            visibilityChanged(on);
    });
    fill(false);
}

void AngleEditorTableItemName::fill(bool angleVisible)
{
    {
        // Without the blocker, refreshing a row would be reported as a change of visibility. The
        // inner scope ends the blocking right after the box is set.
        const QSignalBlocker blocker(m_angleVisible);
        m_angleVisible->setChecked(angleVisible);
    }
    m_label->setText(name);
    m_indexLabel->setText(QString::number(index) + QLatin1Char('.'));
    m_counter->setText(QString::number(count));
    const QColor row = Appearance::shared().color(QStringLiteral("rowColor"));
    QPalette counterPalette = m_counter->palette();
    counterPalette.setColor(QPalette::WindowText, withAlpha(row, 1));
    m_counter->setPalette(counterPalette);
    // A badge that stands out from the row's own colour.
    m_counter->badgeBackgroundColor = brightness(row) < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
    QPalette boxPalette = m_colorBox->palette();
    // The Window role shows because autoFillBackground is on for this box.
    boxPalette.setColor(QPalette::Window, Appearance::shared().color(QStringLiteral("AngleVideoBackground")));
    m_colorBox->setPalette(boxPalette);
    // The badge colour is assigned as a plain field, so a repaint is requested here.
    m_counter->update();
}

void AngleEditorTableItemName::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setPen(Appearance::shared().color(QStringLiteral("rowBorder")));
    painter.setBrush(Appearance::shared().color(QStringLiteral("rowColor")));
    // An outline is drawn one pixel beyond the rectangle's size; shrinking it by one keeps the
    // right and bottom border inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    QWidget::paintEvent(event);
}
