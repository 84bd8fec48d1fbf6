/*
 * Builds the open panel of a provider's event import and the progress windows that go with such
 * work. The panel carries a settings view below its file list; when it finishes, the chosen paths
 * and the settings read from the view's widgets go to the caller's completion together. The
 * progress windows are handed out as shared pointers, and releasing the last one closes the
 * window.
 */
#include "project/ui/ProviderImportPanel.h"

#include "platform/Localized.h"
#include "services/PanelFolderKeys.h"
#include "widgets/ColorWell.h"
#include "widgets/PanelFolder.h"
#include "widgets/ProgressWindowController.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

// A whole number of exactly `digits` digits, with leading zeros.
class ProviderDigitsField : public QSpinBox {
public:
    ProviderDigitsField(QWidget* parent, int digits)
        : QSpinBox(parent)
        , m_digits(digits)
    {
    }

protected:
    // The minimum width pads with zeros: 7 shows as "007" with three digits and as "07" with two.
    QString textFromValue(int value) const override
    {
        return QStringLiteral("%1").arg(value, m_digits, 10, QLatin1Char('0'));
    }

private:
    int m_digits;
};

// The range starts at 0, so a time part cannot be negative. Three-digit fields, used for
// milliseconds, are made wider than the two-digit ones.
QSpinBox* providerTimeField(QWidget* parent, const QString& name, int maximum, int digits)
{
    auto* field = new ProviderDigitsField(parent, digits);
    field->setObjectName(name);
    field->setRange(0, maximum);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setAlignment(Qt::AlignRight);
    field->setFixedWidth(digits == 3 ? 44 : 36);
    return field;
}

// The controller is held through a QPointer, so a window that was deleted elsewhere turns the
// later calls into no-ops instead of leaving a dangling pointer.
class DeterminateProgressWindow : public ProjectWindows::ProgressWindow {
public:
    // Without `determinate` the bar runs as a busy indicator and progress is not shown.
    explicit DeterminateProgressWindow(const QString& message, bool determinate = true)
        : m_controller(new ProgressWindowController())
        , m_determinate(determinate)
    {
        m_controller->setMessage(message);
        m_controller->showWindow();
        // Only the determinate form sets a range; the busy form leaves the bar as the controller
        // made it.
        if (QProgressBar* bar = m_controller->progress(); bar && determinate) {
            bar->setRange(0, 100);
            bar->setValue(0);
        }
    }
    // Dropping the object without calling `close` still takes the window down.
    ~DeterminateProgressWindow() override { close(); }

    // The value is a percentage and its fraction is cut off: 42.9 shows 42, 140 shows 100 and -5
    // shows 0. NaN has to be sorted out first, because the clamp would let it through and its
    // conversion to int is undefined.
    void setProgress(double value) override
    {
        if (m_determinate && m_controller && m_controller->progress() && std::isfinite(value))
            m_controller->progress()->setValue(static_cast<int>(std::clamp(value, 0.0, 100.0)));
    }
    // May be called repeatedly: clearing the pointer makes the second call, usually the
    // destructor's, return early. The controller is deleted from the event loop, so a close that
    // starts in one of its own signals does not destroy it while it is still running.
    void close() override
    {
        if (!m_controller)
            return;
        m_controller->closeWindow();
        m_controller->deleteLater();
        m_controller.clear();
    }

private:
    QPointer<ProgressWindowController> m_controller;
    bool m_determinate = true;
};

} // namespace

// 1 h 2 min 3 s 450 ms gives 3600 + 120 + 3 + 0.45 = 3723.45. The conversion to double comes
// before the division, since 450 / 1000 in whole numbers would be 0.
double ProviderImportSettingsView::seconds(int hours, int minutes, int seconds, int milliseconds)
{
    return static_cast<double>(hours) * 3600 + static_cast<double>(minutes) * 60 + static_cast<double>(seconds)
        + static_cast<double>(milliseconds) / 1000;
}

double ProviderImportSettingsView::TimeFields::value() const
{
    return ProviderImportSettingsView::seconds(
        hours->value(), minutes->value(), seconds->value(), milliseconds->value());
}

// Row 0 holds the home colours and the first half, row 1 the away colours and the second half.
// Columns 0 to 3 are wells and their labels, column 4 the times. The wells start with the colours
// of `initial`, the time fields at zero.
ProviderImportSettingsView::ProviderImportSettingsView(
    const ProjectWindows::ProviderImportSettings& initial, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("providerImportSettings"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 3, 10, 3);
    // Takes two grid columns, the well in `column` and its label in the next, which is why the
    // player wells start at column 2.
    const auto well
        = [this, grid](const QString& name, const QColor& color, int row, int column, const QString& label) {
              auto* colorWell = new ColorWell(color, this);
              colorWell->setObjectName(name);
              colorWell->setFixedSize(40, 27);
              grid->addWidget(colorWell, row, column);
              grid->addWidget(new QLabel(label, this), row, column + 1);
              return colorWell;
          };
    m_homeTeam = well(QStringLiteral("homeTeamColor"), initial.homeTeamColor, 0, 0,
        localized("Home team colour", "import SciSports"));
    m_awayTeam = well(QStringLiteral("awayTeamColor"), initial.awayTeamColor, 1, 0,
        localized("Away team colour", "import SciSports"));
    m_homePlayer = well(QStringLiteral("homePlayerColor"), initial.homePlayerColor, 0, 2,
        localized("Home player colour", "import SciSports"));
    m_awayPlayer = well(QStringLiteral("awayPlayerColor"), initial.awayPlayerColor, 1, 2,
        localized("Away player colour", "import SciSports"));
    // The object names are the prefix plus the part, for example "firstHalfMinutes". The maxima of
    // 59 and 999 keep each part below one unit of the next larger one; hours go up to 99.
    const auto addTimes = [this, grid](const QString& name, int row, const QString& label) {
        TimeFields fields;
        auto* line = new QHBoxLayout();
        line->setSpacing(2);
        fields.hours = providerTimeField(this, name + QStringLiteral("Hours"), 99, 2);
        fields.minutes = providerTimeField(this, name + QStringLiteral("Minutes"), 59, 2);
        fields.seconds = providerTimeField(this, name + QStringLiteral("Seconds"), 59, 2);
        fields.milliseconds = providerTimeField(this, name + QStringLiteral("Milliseconds"), 999, 3);
        for (QSpinBox* field : { fields.hours, fields.minutes, fields.seconds, fields.milliseconds })
            line->addWidget(field);
        line->addWidget(new QLabel(label, this));
        grid->addLayout(line, row, 4);
        return fields;
    };
    m_firstHalf = addTimes(QStringLiteral("firstHalf"), 0, localized("1st half start", "import SciSports"));
    m_secondHalf = addTimes(QStringLiteral("secondHalf"), 1, localized("2nd half start", "import SciSports"));
}

// Reads the widgets as they stand at the call, so the view must still exist.
ProjectWindows::ProviderImportSettings ProviderImportSettingsView::settings() const
{
    ProjectWindows::ProviderImportSettings settings;
    settings.homeTeamColor = m_homeTeam->color();
    settings.awayTeamColor = m_awayTeam->color();
    settings.homePlayerColor = m_homePlayer->color();
    settings.awayPlayerColor = m_awayPlayer->color();
    settings.firstHalfStart = m_firstHalf.value();
    settings.secondHalfStart = m_secondHalf.value();
    return settings;
}

// Returns while the panel is still open. `nameFilters` must not be empty, since its first entry is
// selected below.
void runProviderImportPanel(const QString& message, const QStringList& nameFilters, bool multiple,
    const ProjectWindows::ProviderImportSettings& initial,
    std::function<void(bool accepted, const QStringList& paths, const ProjectWindows::ProviderImportSettings&)>
        completion)
{
    auto* panel = new QFileDialog(nullptr, message);
    panel->setObjectName(QStringLiteral("providerImportPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The settings view goes into the panel's own layout, which only the non-native panel has.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setNameFilters(nameFilters);
    panel->selectNameFilter(nameFilters.constFirst());
    PanelFolder::follow(panel, QString::fromLatin1(PanelFolderKeys::imports));
    auto* view = new ProviderImportSettingsView(initial, panel);
    // The row count is one past the last used row, so the view lands in a new row under the
    // panel's own widgets and spans their full width.
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()))
        grid->addWidget(view, grid->rowCount(), 0, 1, grid->columnCount());
    // Runs for a cancel too, with `accepted` false; callers must check it before using the paths.
    // The panel and its view are still alive here, because deletion on close is deferred to the
    // event loop.
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, view, completion](int result) {
        QStringList files = panel->selectedFiles();
        // Empty names are dropped, so the list handed over can be empty.
        files.removeAll(QString());
        if (completion)
            completion(result == QDialog::Accepted, files, view->settings());
    });
    panel->open();
}

// The caller has to keep the pointer for as long as the work runs; letting it go closes the
// window.
std::shared_ptr<ProjectWindows::ProgressWindow> showDeterminateProgressWindow(const QString& message)
{
    return std::make_shared<DeterminateProgressWindow>(message);
}

// `setProgress` has no effect on this window.
std::shared_ptr<ProjectWindows::ProgressWindow> showBusyProgressWindow(const QString& message)
{
    return std::make_shared<DeterminateProgressWindow>(message, false);
}
