/*
 * Edits a title slide's texts, picture and duration beside a preview, and opens that editor as a
 * window-modal sheet. The layout decides which fields are visible. Changes run through readFields,
 * which keeps two versions of the content: previewData with placeholders for what is empty, and
 * m_returnData with exactly what was entered. Save and cancel both end in finish(), which closes
 * the sheet through the finished signal and then calls the callback.
 */
#include "playlist/ui/TitleSlideViewController.h"

#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "playlist/PlaylistTitleSlideLayout.h"
#include "playlist/ui/ImageViewWithFinder.h"
#include "playlist/ui/TitleSlidesMainView.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Read in the constructor and written by save(), so the last saved duration is proposed for the
// next new slide.
const QString titleSlideDurationKey = QString::fromLatin1(PreferenceIdentifier::Overlay::playlistHighlightTitleSlideDuration);

QPlainTextEdit* slideTextField(const QString& name, int lines, QWidget* parent)
{
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(name);
    // Tab moves on to the next field instead of being typed into the text.
    field->setTabChangesFocus(true);
    // With a line spacing of 16 pixels, one line gives a height of 28 and four lines give 76.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 12);
    return field;
}

void fillTitleSlideEditor(TitleSlideViewController& editor, const std::shared_ptr<PlaylistTitleSlideLayout>& layout,
    const std::optional<std::pair<PlaylistTitleSlideData, double>>& existing)
{
    if (existing) {
        editor.load(layout, existing->first, existing->second);
    } else {
        // previewData has to be set before updatePreview, which passes it to the preview. The
        // placeholder goes only there and not into the fields, so its texts are not saved as the
        // user's own.
        editor.previewData = PlaylistTitleSlideData::makePlaceholder().copy();
        editor.updatePreview(layout);
    }
}

} // namespace

TitleSlideViewController::TitleSlideViewController(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("TitleSlideViewController"));
    m_previewView = new TitleSlidesMainView(this);
    m_previewView->setMinimumSize(480, 300);
    m_titleLabel = new QLabel(localized("Title", "title slide editor caption"), this);
    m_subtitleLabel = new QLabel(localized("Subtitle", "title slide editor caption"), this);
    m_textLabel = new QLabel(localized("Text", "title slide editor caption"), this);
    m_imageFieldTitle = new QLabel(localized("Picture", "title slide editor caption"), this);
    auto* timeLabel = new QLabel(localized("Duration (seconds)", "title slide editor caption"), this);
    m_titleField = slideTextField(QStringLiteral("titleField"), 1, this);
    m_subtitleField = slideTextField(QStringLiteral("subtitleField"), 1, this);
    m_textField = slideTextField(QStringLiteral("textField"), 4, this);
    m_imageField = new ImageViewWithFinder(this);
    m_timeField = new QLineEdit(this);
    m_timeField->setObjectName(QStringLiteral("timeField"));
    m_saveButton = new QPushButton(localized("Save", "title slide editor button"), this);
    m_saveButton->setDefault(true);
    m_cancelButton = new QPushButton(localized("Cancel", "title slide editor button"), this);

    auto* fields = new QGridLayout;
    int row = 0;
    for (const auto& [label, field] : std::vector<std::pair<QWidget*, QWidget*>> { { m_titleLabel, m_titleField },
             { m_subtitleLabel, m_subtitleField }, { m_textLabel, m_textField }, { m_imageFieldTitle, m_imageField },
             { timeLabel, m_timeField } }) {
        fields->addWidget(label, row, 0, Qt::AlignTop | Qt::AlignRight);
        // The row advances only after the label has used it, which keeps label and field side by
        // side.
        fields->addWidget(field, row++, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_saveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_previewView, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // Through the settings' registry, which brings the registered proposal even before anything was saved.
    m_timeField->setText(QLocale().toString(Preferences::getDouble(titleSlideDurationKey, 0)));
    for (QPlainTextEdit* field : { m_titleField, m_subtitleField, m_textField })
        connect(field, &QPlainTextEdit::textChanged, this, &TitleSlideViewController::readFields);
    // textEdited reports typing only, so the setText calls here and in load() do not run
    // readFields.
    connect(m_timeField, &QLineEdit::textEdited, this, &TitleSlideViewController::readFields);
    connect(m_saveButton, &QPushButton::clicked, this, &TitleSlideViewController::save);
    connect(m_cancelButton, &QPushButton::clicked, this, &TitleSlideViewController::cancel);
    // The pointer turns null when the editor is destroyed, so the observer never calls into a dead
    // object.
    QPointer<TitleSlideViewController> self(this);
    m_imageObserver = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::updateImageViewWithFinderImage), m_imageField,
        [self](const Notification&) {
            if (self)
                self->readFields();
        });
}

TitleSlideViewController::~TitleSlideViewController()
{
    // The notification center is shared and outlives the editor, so the observer has to be taken
    // out by hand.
    NotificationCenter::defaultCenter().removeObserver(m_imageObserver);
}

void TitleSlideViewController::updatePreview(const std::shared_ptr<PlaylistTitleSlideLayout>& layout)
{
    m_layout = layout;
    m_previewView->data = previewData;
    m_previewView->layout = layout;
    m_previewView->showLayout();
    // Everything that depends on the layout is hidden first, so fields of a previous layout do not
    // linger. The duration is not in the list because it applies to any slide. Without a layout
    // all of these stay hidden.
    for (QWidget* view : std::initializer_list<QWidget*> { m_titleLabel, m_subtitleLabel, m_textLabel,
             m_imageFieldTitle, m_titleField, m_subtitleField, m_textField, m_imageField })
        view->hide();
    if (!layout)
        return;
    for (const auto& item : layout->items()) {
        switch (item.type) {
        case PlaylistTitleSlideLayoutType::Title:
            m_titleLabel->show();
            m_titleField->show();
            break;
        case PlaylistTitleSlideLayoutType::Subtitle:
            m_subtitleLabel->show();
            m_subtitleField->show();
            break;
        case PlaylistTitleSlideLayoutType::Text:
            m_textLabel->show();
            m_textField->show();
            break;
        case PlaylistTitleSlideLayoutType::Image:
            m_imageFieldTitle->show();
            m_imageField->show();
            break;
        // These two have no field in the editor, so there is nothing to show.
        case PlaylistTitleSlideLayoutType::Logo:
        case PlaylistTitleSlideLayoutType::Margins:
            break;
        }
    }
}

void TitleSlideViewController::load(
    const std::shared_ptr<PlaylistTitleSlideLayout>& layout, const PlaylistTitleSlideData& data, double duration)
{
    // Set before updatePreview, which hands previewData on to the preview.
    previewData = data.copy();
    updatePreview(layout);
    // Unblocked, the first setPlainText would run readFields while the other fields still held the
    // previous content.
    const QSignalBlocker title(m_titleField), subtitle(m_subtitleField), text(m_textField);
    m_titleField->setPlainText(data.title);
    m_subtitleField->setPlainText(data.subtitle);
    m_textField->setPlainText(data.text);
    m_imageField->setImage(data.image);
    m_timeField->setText(QLocale().toString(duration));
    // Needed because the blocked signals have not filled m_returnData; without it, saving an
    // unchanged slide would not return the loaded content.
    readFields();
}

// Splits the same input into the two versions. With the title "Final" and an empty subtitle, the
// preview shows "Final" above the placeholder subtitle, while m_returnData carries an empty
// subtitle. The preview half is skipped as long as there is no previewData.
void TitleSlideViewController::readFields()
{
    const PlaylistTitleSlideData& placeholder = PlaylistTitleSlideData::makePlaceholder();
    const QString title = m_titleField->toPlainText(), subtitle = m_subtitleField->toPlainText(),
                  text = m_textField->toPlainText();
    if (previewData) {
        previewData->title = title.isEmpty() ? placeholder.title : title;
        previewData->subtitle = subtitle.isEmpty() ? placeholder.subtitle : subtitle;
        previewData->text = text.isEmpty() ? placeholder.text : text;
        previewData->image = m_imageField->image() ? m_imageField->image() : placeholder.image;
    }
    m_returnData.title = title;
    m_returnData.subtitle = subtitle;
    m_returnData.text = text;
    m_returnData.image = m_imageField->image();
    m_previewView->data = previewData;
    m_previewView->showLayout();
}

double TitleSlideViewController::duration() const
{
    bool ok = false;
    // The user's locale is tried first and plain notation second. Where the decimal sign is a
    // comma, "2,5" is read here and "2.5", which that locale rejects, by the second attempt; both
    // give 2.5. Text that neither can read gives 0.
    const double seconds = QLocale().toDouble(m_timeField->text(), &ok);
    if (ok)
        return seconds;
    const double plain = m_timeField->text().toDouble(&ok);
    return ok ? plain : 0;
}

void TitleSlideViewController::save()
{
    const double seconds = duration();
    Preferences::set(titleSlideDurationKey, seconds);
    finish(m_returnData, seconds);
}

void TitleSlideViewController::cancel()
{
    // Two empty values tell the callback of a cancel, and the stored duration stays as it was.
    finish(std::nullopt, std::nullopt);
}

void TitleSlideViewController::finish(std::optional<PlaylistTitleSlideData> data, std::optional<double> duration)
{
    // The callback is taken out before finished is emitted. That signal closes the sheet, the
    // closing emits rejected, and the handler there would otherwise see a callback and report a
    // cancel after a save. Calling it last means the sheet is already closed when the caller's
    // code runs.
    auto done = std::exchange(callback, nullptr);
    m_layout = nullptr;
    emit finished();
    if (done)
        done(std::move(data), duration);
}

TitleSlideViewController* openTitleSlideEditor(QWidget* parent, const std::shared_ptr<PlaylistTitleSlideLayout>& layout,
    const std::optional<std::pair<PlaylistTitleSlideData, double>>& existing, TitleSlideViewController::Callback callback)
{
    auto* sheet = new QDialog(parent ? parent->window() : nullptr);
    sheet->setObjectName(QStringLiteral("TitleSlideEditor"));
    sheet->setWindowTitle(localized("Title slide", "title slide editor window title"));
    sheet->setWindowModality(Qt::WindowModal);
    // The sheet deletes itself once closed, and the editor goes with it as its child. A caller
    // that keeps the returned pointer must notice when that happens.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* editor = new TitleSlideViewController(sheet);
    auto* layoutOfSheet = new QVBoxLayout(sheet);
    layoutOfSheet->setContentsMargins(0, 0, 0, 0);
    layoutOfSheet->addWidget(editor);
    fillTitleSlideEditor(*editor, layout, existing);
    editor->callback = std::move(callback);
    QObject::connect(editor, &TitleSlideViewController::finished, sheet, &QDialog::close);
    // Closing the sheet by its title bar or Escape is a cancel.
    QObject::connect(sheet, &QDialog::rejected, editor, [editor] {
        // After Save or Cancel, finish() has already emptied the callback, so this applies only
        // when the sheet was closed some other way.
        if (editor->callback)
            editor->cancel();
    });
    sheet->show();
    return editor;
}

// At most one sheet is used: an open editor is refilled and brought to the front, and the parent
// is then ignored. The pointer passed as open must be null or a living editor. The callback given
// last is the one that gets the result.
TitleSlideViewController* presentTitleSlideEditor(TitleSlideViewController* open, QWidget* parent,
    const std::shared_ptr<PlaylistTitleSlideLayout>& layout,
    const std::optional<std::pair<PlaylistTitleSlideData, double>>& existing, TitleSlideViewController::Callback callback)
{
    if (!open)
        return openTitleSlideEditor(parent, layout, existing, std::move(callback));
    fillTitleSlideEditor(*open, layout, existing);
    open->callback = std::move(callback);
    open->window()->raise();
    return open;
}
