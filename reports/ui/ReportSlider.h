#pragma once

#include <QDoubleSpinBox>
#include <QPointer>
#include <QSlider>
#include <QVariantMap>

#include <memory>
#include <optional>

class ReportItemVPBlock;

// The slider the block canvas places on a selected "Opacity" block: 0 to 1 in thousandths, written into the
// block's parameter under the key as the slider moves. A drag is one undoable step ("VP block change params") from
// the value at the press to the value at the release; any other move is a step of its own; a value the block
// already holds records nothing. The companion field shows the slider's value.
class ReportSlider : public QSlider {
    Q_OBJECT
public:
    static constexpr int steps = 1000;

    explicit ReportSlider(QWidget* parent = nullptr);

    std::shared_ptr<ReportItemVPBlock> block() const { return m_block.lock(); }
    void setBlock(const std::shared_ptr<ReportItemVPBlock>& block);
    const std::optional<QString>& paramKey() const { return m_paramKey; }
    void setParamKey(std::optional<QString> key) { m_paramKey = std::move(key); }
    QDoubleSpinBox* updateElement() const { return m_updateElement.data(); }
    // The field follows the slider from now on; none lets the slider move alone.
    void setUpdateElement(QDoubleSpinBox* field);

    double doubleValue() const { return static_cast<double>(value()) / steps; }
    void setDoubleValue(double value);

    // Commits what the slider shows, then hides it and lets go of its block and field (the key stays).
    void detach();

private:
    void applyValue();
    void dragStarted();
    void dragEnded();
    // The block's value under the key in slider steps (1 when it has none).
    int storedSteps(const QVariantMap& params) const;
    void record(const std::shared_ptr<ReportItemVPBlock>& block, const QVariantMap& previous, const QVariantMap& next);

    std::weak_ptr<ReportItemVPBlock> m_block;
    std::optional<QString> m_paramKey;
    QPointer<QDoubleSpinBox> m_updateElement;
    QMetaObject::Connection m_fieldConnection;
    // The block's parameters at the press of the drag under way.
    std::optional<QVariantMap> m_pressParams;
};
