#pragma once

#include "widgets/ColorWell.h"

#include <memory>
#include <optional>

class ReportItemVPBlock;

// The colour well the block canvas places on a selected "Color" block: a colour set or picked replaces the
// block's parameter under the key as one undoable step ("VP block change params"), unless the block already
// holds that colour. Without a block or a key it edits nothing.
class ReportColorWell : public ColorWell {
    Q_OBJECT
public:
    explicit ReportColorWell(QWidget* parent = nullptr);

    std::shared_ptr<ReportItemVPBlock> block() const { return m_block.lock(); }
    void setBlock(const std::shared_ptr<ReportItemVPBlock>& block) { m_block = block; }
    const std::optional<QString>& paramKey() const { return m_paramKey; }
    void setParamKey(std::optional<QString> key) { m_paramKey = std::move(key); }

    // Makes the well the target of the shared colour panel, without opacity, showing the well's colour: a colour
    // picked there is set on the well.
    void takeColorPanel();
    // Shows the colour, then commits it.
    void setColor(const QColor& color);
    // Writes the well's colour into the block when it differs from the stored one; the canvas calls it before it
    // hides the well, so that a pending colour is kept.
    void commitColor();

private:
    std::weak_ptr<ReportItemVPBlock> m_block;
    std::optional<QString> m_paramKey;
};
