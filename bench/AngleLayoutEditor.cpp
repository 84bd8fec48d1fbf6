#include "bench/common/BenchmarkReport.h"
#include "platform/AtomicFile.h"
#include "services/AngleLayoutFile.h"
#include "services/AngleLayoutPreset.h"
#include "services/CoreDataController.h"
#include "video/ui/AngleLayoutEditorView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

// The angle layout editor. A drag step on a layout of 10 tiles (the move, the drop that snaps the tile against the
// nine others, the press that takes it up again, and the canvas's repaint) against a plain repaint of the same
// canvas; and the export and re-import of a 64-position layout (file written and read, checked and inserted)
// against QJsonDocument writing and reading the same object with the same 65 inserts. All in the same run, in
// turning order.
namespace {

AngleLayoutPreset benchLayout(int positions)
{
    AngleLayoutPreset layout;
    layout.uuid = QStringLiteral("6F1C3C0B-8C57-4E0E-9D4C-2B4C3F0A9E11");
    layout.title = QStringLiteral("Bench");
    layout.color = QColor(30, 144, 255);
    for (int i = 0; i < positions; ++i) {
        AnglePositionPreset position
            = AnglePositionPreset::make(qint16(i % 10 + 1), i == 0, QPointF(160.0 * (i % 8), 90.0 * (i / 8)));
        if (i % 3 == 1)
            position.changeScale(0.25);
        position.zIndex = qint16(i);
        layout.positions.push_back(position);
    }
    layout.refreshPositionPresets();
    layout.apply();
    return layout;
}

struct BenchCanvas {
    AngleLayoutEditorView view;
    BenchCanvas()
    {
        view.resize(1200, 800);
        view.layouts().push_back(benchLayout(10));
        view.setCurrentIndex(0);
        view.show();
        QCoreApplication::processEvents();
        view.repaint();
    }
    void send(QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, view.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }
    // The first tile, taken by its centre, moved a little along a zig-zag, dropped and taken up again.
    void dragStep(int index)
    {
        const QPointF grip = view.currentLayout()->positions[0].rectValue().center();
        send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
        const QPointF to = grip + QPointF(index % 2 == 0 ? 37 : -41, index % 4 < 2 ? 23 : -19);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        view.repaint();
    }
};

void BM_DragStepOnTenTiles(benchmark::State& state)
{
    BenchCanvas dragged;
    BenchCanvas plain;
    std::vector<double> drag, repaint;
    int index = 0;
    for (auto _ : state) {
        const bool dragFirst = index % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = std::chrono::steady_clock::now();
            if ((turn == 0) == dragFirst) {
                dragged.dragStep(index);
                drag.push_back(millisecondsSince(start));
            } else {
                plain.view.repaint();
                repaint.push_back(millisecondsSince(start));
            }
        }
        ++index;
    }
    const double ratio = median(repaint) > 0 ? median(drag) / median(repaint) : 0;
    reportPercentiles(state, drag, "drag_");
    reportPercentiles(state, repaint, "repaint_");
    reportGoal(state, "drag step on 10 tiles", "plain repaint", ratio, 2);
}
BENCHMARK(BM_DragStepOnTenTiles)->Unit(benchmark::kMillisecond)->Iterations(2000);

void BM_ExportImport64Positions(benchmark::State& state)
{
    QTemporaryDir folder;
    auto database = std::make_shared<CoreDataController>(folder.filePath("database"), 60000);
    CoreDataController::setShared(database);
    const AngleLayoutPreset layout = benchLayout(AngleLayoutPreset::maximumPositions);
    const QString path = folder.filePath("Bench.Qorlanglelayout");
    const QString barePath = folder.filePath("Bare.json");
    const QJsonObject object = QJsonObject::fromVariantMap(layout.dictionaryRepresentation());
    // The editor's export and import; QJsonDocument in memory with the inserts; QJsonDocument through the same
    // atomic file (its two syncs are most of an export's time on a busy disk) with the inserts.
    std::vector<double> file, bare, bareFile;
    const auto exportAndImport = [&] {
        const bool written = !AngleLayoutFile::write(layout, path);
        const auto read = AngleLayoutFile::read(path);
        const auto imported = read ? AngleLayoutPreset::insert(*read) : std::nullopt;
        if (!written || !imported || imported->positions.size() != layout.positions.size())
            state.SkipWithError("the layout did not come back");
    };
    const auto jsonAndInserts = [&](bool throughFile) {
        QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
        if (throughFile) {
            (void)AtomicFile::write(barePath, text);
            QFile stored(barePath);
            (void)stored.open(QIODevice::ReadOnly);
            text = stored.readAll();
        }
        const QJsonDocument parsed = QJsonDocument::fromJson(text);
        AngleLayoutPreset copy = layout;
        database->insert(copy);
        benchmark::DoNotOptimize(parsed.object().size());
    };
    int index = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 3; ++turn) {
            const int which = (index + turn) % 3;
            const auto start = std::chrono::steady_clock::now();
            if (which == 0) {
                exportAndImport();
                file.push_back(millisecondsSince(start));
            } else {
                jsonAndInserts(which == 2);
                (which == 1 ? bare : bareFile).push_back(millisecondsSince(start));
            }
        }
        ++index;
    }
    const double exported = median(file);
    reportPercentiles(state, file, "file_");
    reportPercentiles(state, bare, "json_");
    reportPercentiles(state, bareFile, "json_file_");
    reportGoal(state, "export and import of 64 positions", "QJsonDocument and the same inserts",
        median(bare) > 0 ? exported / median(bare) : 0, 3);
    reportGoal(state, "export and import of 64 positions, files alike", "QJsonDocument through the same file",
        median(bareFile) > 0 ? exported / median(bareFile) : 0, 3);
    CoreDataController::setShared(nullptr);
}
BENCHMARK(BM_ExportImport64Positions)->Unit(benchmark::kMillisecond)->Iterations(500);

} // namespace
