/*
 * Turns three progress values and a job count into the window icon and a launcher message on the
 * session bus. Writers store values in the atomics from any thread and call redraw, or update when
 * the number of jobs changes. redraw queues one task on the main thread, which reads the values,
 * paints the bars and badge and sends the message. The badge text has its own mutex, as it is set
 * and read on different threads.
 */
#include "export/DockProgress.h"

#include "export/ExportSerialGroups.h"
#include "platform/Dispatch.h"
#include "services/SerialGroup.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QVariantMap>

#include <algorithm>
#include <array>
#include <mutex>

std::atomic<double> DockProgress::exportProgress { 0 };
std::atomic<double> DockProgress::uploadProgress { 0 };
std::atomic<double> DockProgress::downloadProgress { 0 };
std::atomic<double> DockProgress::lastExportProgress { 0 };
std::atomic<double> DockProgress::lastUploadProgress { 0 };
std::atomic<double> DockProgress::lastDownloadProgress { 0 };

namespace {

std::mutex badgeMutex;
std::optional<QString> badge;
std::atomic<int> redraws { 0 };
std::atomic<int> draws { 0 };
std::atomic<bool> redrawPending { false };
// Has no lock: the drawing task writes it on the main thread, so shownImage belongs on that thread
// too.
QImage shownPicture;

constexpr int dockIconSize = 128;

// Only the values and the count go to the desktop's dock; the picture stays on our own windows.
void sendLauncherEntry(double exportValue, const std::optional<QString>& label)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/quorlane/LauncherEntry"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    // Both ends are left out, so the launcher's bar is hidden before an export starts and once it
    // reaches 1.
    const bool running = exportValue > 0 && exportValue < 1;
    // The count is read back from the badge text without its first character: "+3" gives 3, and no
    // badge gives a hidden 0. A change to the badge's format has to be matched here.
    QVariantMap properties {
        { QStringLiteral("progress"), running ? exportValue : 0.0 },
        { QStringLiteral("progress-visible"), running },
        { QStringLiteral("count"), qint64(label ? label->mid(1).toLongLong() : 0) },
        { QStringLiteral("count-visible"), label.has_value() },
    };
    signal << QStringLiteral("application://%1.desktop").arg(QCoreApplication::applicationName().toLower())
           << properties;
    bus.send(signal);
}

void fillRounded(QPainter& painter, const QRectF& rect, const QColor& color)
{
    QPainterPath path;
    // Half the height as radius gives the bars and the badge fully round ends.
    const double radius = rect.height() / 2;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

// `y` counts from the bottom edge, as the bars are laid out.
void drawBar(QPainter& painter, double width, double height, double value, double y)
{
    // On a picture 128 high, y = 20 puts the track's top at 128 - 20 - 10 = 98; at a width of 128
    // it runs from 20 to 108.
    const QRectF track(20, height - y - 10, width - 40, 10);
    fillRounded(painter, track, QColor(255, 255, 255, qRound(0.8 * 255)));
    fillRounded(painter, track.adjusted(0.5, 0.5, -0.5, -0.5), QColor(0, 0, 0, qRound(0.6 * 255)));
    // Inset by 1 on each side, so the dark track stays visible around the fill. A track 88 wide
    // leaves 86, and a value of 0.5 fills 43.
    QRectF filled = track.adjusted(1, 1, -1, -1);
    filled.setWidth(filled.width() * value);
    fillRounded(painter, filled, Qt::white);
}

QImage plainIcon()
{
    QImage icon(dockIconSize, dockIconSize, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(8, 8, dockIconSize - 16, dockIconSize - 16), 24, 24);
    painter.fillPath(path, QColor(0x2a, 0x6f, 0x4e));
    return icon;
}


} // namespace

std::optional<QString> DockProgress::badgeLabel()
{
    std::lock_guard lock(badgeMutex);
    return badge;
}

void DockProgress::setBadgeLabel(std::optional<QString> label)
{
    std::lock_guard lock(badgeMutex);
    badge = std::move(label);
}

void DockProgress::update()
{
    // The cloud transfers' groups join this count when they exist.
    const std::size_t total = exportSerialGroup().count();
    // One job alone shows no badge, and two show "+2". The label is set before redraw is called,
    // so the drawing it asks for finds the new text.
    setBadgeLabel(total < 2 ? std::nullopt : std::optional<QString>(QStringLiteral("+%1").arg(total)));
    redraw();
}

void DockProgress::redraw()
{
    ++redraws;
    // Asks that arrive before the drawing runs share it: it reads the values as they are then.
    if (redrawPending.exchange(true))
        return;
    runOnMain([] {
        // Cleared before the values are read: a writer that changes one after the read then queues
        // another drawing. Cleared at the end, its ask could be swallowed and the icon would keep
        // the old value.
        redrawPending = false;
        // Read once, so the picture and the launcher message show the same export progress.
        const double exportValue = exportProgress.load();
        shownPicture = image(exportValue, uploadProgress.load(), downloadProgress.load(), applicationIcon());
        const std::optional<QString> label = badgeLabel();
        if (label)
            shownPicture = badged(shownPicture, *label);
        // Without a GUI application there is no window icon to set and no pixmap may be made; the
        // picture is still kept for shownImage.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(shownPicture)));
        sendLauncherEntry(exportValue, label);
        ++draws;
    });
}

int DockProgress::drawCount()
{
    return draws.load();
}

// The first call settles the icon for the rest of the run, so the application has to set its own
// before that.
QImage DockProgress::applicationIcon()
{
    // Taken once, before the first redraw replaces the window icon with a picture of bars.
    static const QImage icon = [] {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            const QIcon own = QGuiApplication::windowIcon();
            if (!own.isNull())
                return own.pixmap(dockIconSize, dockIconSize).toImage();
        }
        return plainIcon();
    }();
    return icon;
}

QImage DockProgress::image(double exportValue, double uploadValue, double downloadValue, const QImage& icon)
{
    const std::array values { exportValue, uploadValue, downloadValue };
    const bool allZero = std::all_of(values.begin(), values.end(), [](double v) { return v == 0; });
    const bool allOne = std::all_of(values.begin(), values.end(), [](double v) { return v == 1; });
    // Zero counts as running here: 1, 0, 0 is neither all zero nor all one, so the bars are drawn
    // with the export's full.
    const bool anyRunning = std::any_of(values.begin(), values.end(), [](double v) { return v >= 0 && v < 1; });
    if (allZero || allOne || !anyRunning)
        return icon;
    QImage picture(icon.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(picture.rect(), icon);
    const double width = picture.width();
    const double height = picture.height();
    // Bars are 10 high and start 15 apart, which leaves a gap of 5; the export's is the lowest.
    drawBar(painter, width, height, exportValue, 20);
    drawBar(painter, width, height, uploadValue, 35);
    drawBar(painter, width, height, downloadValue, 50);
    return picture;
}

QImage DockProgress::badged(const QImage& picture, const QString& label)
{
    // Painting goes to a separate image, so the caller's picture keeps its pixels.
    QImage result = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(qMax(8, result.height() / 5));
    painter.setFont(font);
    const QRectF text = painter.fontMetrics().boundingRect(label);
    const double height = text.height() + 6;
    // Never narrower than high, so a short label gets a circle. Text 30 wide and 28 high gives a
    // badge of 42 by 34.
    const double width = qMax(height, text.width() + 12);
    const QRectF badgeRect(result.width() - width - 2, 2, width, height);
    fillRounded(painter, badgeRect, QColor(0xe0, 0x2b, 0x2b));
    painter.setPen(Qt::white);
    painter.drawText(badgeRect, Qt::AlignCenter, label);
    return result;
}

QImage DockProgress::shownImage()
{
    // A null image until the first drawing has run.
    return shownPicture;
}

int DockProgress::redrawCount()
{
    return redraws.load();
}
