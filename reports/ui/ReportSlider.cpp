/*
 * Keeps one number in a block's parameters in step with the slider. A move writes straight to the
 * block; while a press snapshot exists it stops there, and the release passes the snapshot and the
 * final parameters to record(), which also hands them to the block's item. Changes are judged in
 * whole slider steps, so rounding alone does not count as one. Nothing is written unless both
 * block and key are set.
 */
#include "reports/ui/ReportSlider.h"

#include "reports/ReportItem.h"
#include "reports/ReportItemVPBlock.h"

#include <cmath>

ReportSlider::ReportSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("reportSlider"));
    setRange(0, steps);
    setValue(steps);
    setTracking(true);
    connect(this, &QAbstractSlider::valueChanged, this, [this] { applyValue(); });
    connect(this, &QAbstractSlider::sliderPressed, this, [this] { dragStarted(); });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { dragEnded(); });
}

void ReportSlider::setBlock(const std::shared_ptr<ReportItemVPBlock>& block)
{
    m_block = block;
    // A snapshot taken from the former block must not be recorded against the new one.
    m_pressParams.reset();
}

void ReportSlider::setUpdateElement(QDoubleSpinBox* field)
{
    // Without this a former field would go on following the slider. The new field gets its first
    // value at the next change, not here.
    disconnect(m_fieldConnection);
    m_updateElement = field;
    if (field) {
        m_fieldConnection
            = connect(this, &QAbstractSlider::valueChanged, field, [this, field] { field->setValue(doubleValue()); });
    }
}

void ReportSlider::setDoubleValue(double value)
{
    setValue(static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * steps)));
}

int ReportSlider::storedSteps(const QVariantMap& params) const
{
    bool isNumber = false;
    const double stored = params.value(*m_paramKey).toDouble(&isNumber);
    // A missing key or a value that is no number counts as 1000 steps. NaN has to be caught here,
    // since clamp would pass it on to lround.
    if (!isNumber || !std::isfinite(stored))
        return steps;
    return static_cast<int>(std::lround(std::clamp(stored, 0.0, 1.0) * steps));
}

void ReportSlider::applyValue()
{
    const auto block = m_block.lock();
    if (!block || !m_paramKey)
        return;
    const QVariantMap previous = block->params();
    // With 0.5004 stored and the slider at 500, both sides are 500 and the stored value stays
    // untouched.
    if (storedSteps(previous) == value())
        return;
    QVariantMap next = previous;
    next.insert(*m_paramKey, doubleValue());
    // During a drag the block follows live; the release records the whole drag.
    if (isSliderDown() && m_pressParams) {
        block->setParams(next);
        return;
    }
    record(block, previous, next);
}

void ReportSlider::dragStarted()
{
    const auto block = m_block.lock();
    if (block && m_paramKey)
        m_pressParams = block->params();
}

void ReportSlider::dragEnded()
{
    const auto block = m_block.lock();
    if (!block || !m_paramKey || !m_pressParams)
        return;
    // Emptied before recording, so a further call for the same drag returns early.
    const QVariantMap previous = *std::exchange(m_pressParams, std::nullopt);
    if (storedSteps(previous) != storedSteps(block->params()))
        record(block, previous, block->params());
}

void ReportSlider::record(
    const std::shared_ptr<ReportItemVPBlock>& block, const QVariantMap& previous, const QVariantMap& next)
{
    block->setParams(next);
    if (const auto owner = block->item())
        owner->setBlockParams(block, previous, next, false);
}

void ReportSlider::detach()
{
    // Must run before setBlock(nullptr), which drops both the block and the snapshot this needs.
    if (m_pressParams)
        dragEnded();
    else
        applyValue();
    clearFocus();
    hide();
    setUpdateElement(nullptr);
    setBlock(nullptr);
}
