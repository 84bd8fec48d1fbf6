/*
 * Edits a title slide's texts and duration in a dialog with a live preview. load() keeps a copy of
 * the slide's data, data() lays the fields over that copy, and text edits send the result to the
 * preview. done() then hands the outcome to the callback.
 */
#include "playlist/ui/TitleSlideEditor.h"

#include "platform/Localized.h"
#include "playlist/PlaylistTitleSlideLayout.h"
#include "playlist/ui/TitleSlidesMainView.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
QString editorText(const char* text)
{
    return localized(text, "title slide editor");
}
} // namespace

TitleSlideEditor::TitleSlideEditor(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("titleSlideEditor"));
    setWindowTitle(editorText("Title slide"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    m_preview = new TitleSlidesMainView(this);
    m_preview->setMinimumSize(480, 290);
    layout->addWidget(m_preview, 1);
    auto* form = new QFormLayout;
    m_title = new QLineEdit(this);
    m_subtitle = new QLineEdit(this);
    m_text = new QPlainTextEdit(this);
    m_text->setMaximumHeight(90);
    m_duration = new QDoubleSpinBox(this);
    // The spin box clamps what load() sets, so 7200 seconds becomes 3600.
    m_duration->setRange(0.1, 3600);
    m_duration->setDecimals(1);
    m_duration->setSuffix(QStringLiteral(" s"));
    form->addRow(editorText("Title"), m_title);
    form->addRow(editorText("Subtitle"), m_subtitle);
    form->addRow(editorText("Text"), m_text);
    form->addRow(editorText("Duration"), m_duration);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    for (QLineEdit* field : { m_title, m_subtitle })
        connect(field, &QLineEdit::textChanged, this, &TitleSlideEditor::updatePreview);
    connect(m_text, &QPlainTextEdit::textChanged, this, &TitleSlideEditor::updatePreview);
}

void TitleSlideEditor::load(
    const std::shared_ptr<PlaylistTitleSlideLayout>& layout, const PlaylistTitleSlideData& data, double duration)
{
    m_layout = layout;
    m_data = data.copy();
    {
        // Without the blockers the first setText would redraw the preview with the new title
        // beside the previous slide's subtitle and text. One update follows once all three are in.
        const QSignalBlocker title(m_title), subtitle(m_subtitle), text(m_text);
        m_title->setText(m_data.title);
        m_subtitle->setText(m_data.subtitle);
        m_text->setPlainText(m_data.text);
    }
    // A duration of zero or less counts as unset and becomes 5 seconds.
    m_duration->setValue(duration > 0 ? duration : 5.0);
    updatePreview();
}

PlaylistTitleSlideData TitleSlideEditor::data() const
{
    // Starting from the loaded data keeps what has no field here, such as the image.
    PlaylistTitleSlideData data = m_data;
    data.title = m_title->text();
    data.subtitle = m_subtitle->text();
    data.text = m_text->toPlainText();
    return data;
}

double TitleSlideEditor::duration() const
{
    return m_duration->value();
}

void TitleSlideEditor::updatePreview()
{
    m_preview->layout = m_layout;
    m_preview->data = data();
    m_preview->showLayout();
    m_preview->update();
}

// OK, Cancel and Escape all end here. The callback is moved out before it is called, so it runs
// once even if it ends the dialog again. The duration is passed on cancel too; only the missing
// content marks a cancel.
void TitleSlideEditor::done(int result)
{
    QDialog::done(result);
    if (auto finished = std::exchange(callback, {}))
        finished(result == QDialog::Accepted ? std::optional<PlaylistTitleSlideData>(data()) : std::nullopt, duration());
}
