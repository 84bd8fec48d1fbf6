#pragma once

#include "playlist/PlaylistTitleSlideData.h"
#include "playlist/PlaylistTitleSlideLayoutItem.h"
#include "services/PlaylistTitleSlideConfiguration.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class Layer;

// A title-slide layout: a name, its elements and a style, which every layout of a preset shares and none copies.
// It renders as a layer tree of any size (editors, presentation, export) or as a picture (rows, menus). Main thread
// only.
class PlaylistTitleSlideLayout {
public:
    static constexpr int imageWidth = 1920;
    static constexpr int imageHeight = 1080;
    static constexpr int thumbnailWidth = 192;
    static constexpr int thumbnailHeight = 108;

    PlaylistTitleSlideLayout(QString name, std::vector<PlaylistTitleSlideLayoutItem> items,
        std::shared_ptr<PlaylistTitleSlideConfiguration> config);
    virtual ~PlaylistTitleSlideLayout() = default;

    virtual QString name() const { return m_name; }
    virtual void setName(const QString& name) { m_name = name; }
    virtual const std::vector<PlaylistTitleSlideLayoutItem>& items() const { return m_items; }
    virtual std::vector<PlaylistTitleSlideLayoutItem>& items() { return m_items; }
    virtual void setItems(std::vector<PlaylistTitleSlideLayoutItem> items) { m_items = std::move(items); }
    const std::shared_ptr<PlaylistTitleSlideConfiguration>& config() const { return m_config; }

    // {"name", "config", "items"}; `embedImages` is handed to the style's writer.
    virtual QVariantMap dictionary(bool embedImages) const;
    // Nothing without a text "name", a dictionary "config" and a list "items"; elements that do not read are left
    // out. The style is a free one, read with its pictures from `titleSlidesFolder`.
    static std::shared_ptr<PlaylistTitleSlideLayout> initFromDictionary(
        const QVariantMap& dictionary, const QString& titleSlidesFolder);

    // A root layer of (0, 0, width, height). `thumbnail` takes the style's small pictures.
    virtual std::shared_ptr<Layer> makeLayer(
        const PlaylistTitleSlideData& data, bool showMargins, bool thumbnail, const QSizeF& size) const;
    // 1920 x 1080, or 192 x 108 with `thumbnail`; ARGB32 premultiplied, sRGB. Nothing for a size that cannot be
    // allocated.
    virtual std::optional<QImage> renderImage(const PlaylistTitleSlideData& data, bool thumbnail) const;

    // The thumbnail from a cache of recent ones, keyed by what it shows: a repaint renders nothing.
    std::optional<QImage> cachedThumbnail(const PlaylistTitleSlideData& data) const;
    // How many slides `renderImage` has drawn in this process (to show that caches hold).
    static int renderCount();

private:
    QString m_name;
    std::vector<PlaylistTitleSlideLayoutItem> m_items;
    std::shared_ptr<PlaylistTitleSlideConfiguration> m_config;
};
