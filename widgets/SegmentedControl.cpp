/*
 * Builds one checkable tool button per label and keeps the selection in the buttons themselves, so
 * there is no separate index to hold in step. A user's press first settles the selection according
 * to the tracking mode and then emits segmentClicked, so a handler already reads the new state.
 */
#include "widgets/SegmentedControl.h"

#include <QHBoxLayout>
#include <QToolButton>

SegmentedControl::SegmentedControl(const QStringList& labels, Tracking tracking, QWidget* parent)
    : QWidget(parent)
    , m_tracking(tracking)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setText(labels.at(i));
        button->setCheckable(true);
        button->setAutoRaise(false);
        layout->addWidget(button);
        m_segments.push_back(button);
        // `clicked` is used, not `toggled`, because setChecked() emits only the latter. `checked`
        // is the state after the press: pressing the selected segment arrives here as false.
        connect(button, &QToolButton::clicked, this, [this, i](bool checked) {
            if (m_tracking == Tracking::selectOne) {
                // A pressed segment stays selected; the others leave.
                if (!checked)
                    m_segments[static_cast<std::size_t>(i)]->setChecked(true);
                setSelectedSegment(i);
            }
            emit segmentClicked(i);
        });
    }
}

int SegmentedControl::selectedSegment() const
{
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i]->isChecked())
            return static_cast<int>(i);
    }
    return -1;
}

void SegmentedControl::setSelectedSegment(int segment)
{
    for (std::size_t i = 0; i < m_segments.size(); ++i)
        m_segments[i]->setChecked(static_cast<int>(i) == segment);
}

bool SegmentedControl::isSelected(int segment) const
{
    return segment >= 0 && segment < segmentCount() && m_segments[static_cast<std::size_t>(segment)]->isChecked();
}

// In select-one mode, deselecting the selected segment leaves none selected, and selectedSegment()
// then gives −1. An index out of range changes nothing.
void SegmentedControl::setSelected(int segment, bool selected)
{
    if (segment < 0 || segment >= segmentCount())
        return;
    if (m_tracking == Tracking::selectOne && selected)
        setSelectedSegment(segment);
    else
        m_segments[static_cast<std::size_t>(segment)]->setChecked(selected);
}

QToolButton* SegmentedControl::segment(int index) const
{
    return index >= 0 && index < segmentCount() ? m_segments[static_cast<std::size_t>(index)] : nullptr;
}
