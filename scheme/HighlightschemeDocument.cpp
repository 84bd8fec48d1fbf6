/*
 * Carries one board through its life as a document: open, revert, save, clipboard, fitting to a
 * device and close. Opening and reverting share a path: editableContents checks the file,
 * m_loading goes up and the board's load fills it; finishLoading takes the flag down, and until
 * then saveTo writes nothing. Edits go through the board's own setters, which register on the
 * document's undo manager, and are grouped here where one user action takes several calls. Window
 * work is handed to the installed HighlightschemeWindows or variables presenter and is skipped
 * when there is none.
 */
#include "scheme/HighlightschemeDocument.h"

#include "platform/AlertStyle.h"
#include "platform/DocumentController.h"
#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "remote/iDeviceInformation.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonArchive.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeFile.h"
#include "scheme/HighlightschemeSearchReplace.h"
#include "scheme/HighlightschemeWindows.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// Larger pictures are refused before they are decoded: a board button never needs them.
constexpr int maximumPastedImageSide = 8192;

std::optional<QImage> decodedImage(QIODevice& device, const char* format = nullptr)
{
    QImageReader reader(&device, format);
    // Taken from the image header, before the pixels are read. Formats that cannot tell their size
    // this way give an invalid one, which is why the decoded image is measured again below. A side
    // of 8192 passes, 8193 is refused.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maximumPastedImageSide || size.height() > maximumPastedImageSide))
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull() || image.width() > maximumPastedImageSide || image.height() > maximumPastedImageSide)
        return std::nullopt;
    return image;
}

// The data comes in by value because QBuffer works on the array it is pointed at; the local copy
// lives as long as the reader needs it.
std::optional<QImage> decodedImage(QByteArray data, const char* format)
{
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decodedImage(buffer, format);
}

// PNG, else TIFF, else the image files the clipboard names; the last one that decodes wins.
std::optional<QImage> pastedImage(const QMimeData& mime)
{
    std::optional<QImage> image;
    if (mime.hasFormat(QStringLiteral("image/png")))
        image = decodedImage(mime.data(QStringLiteral("image/png")), "png");
    // The image is also still unset when PNG data was there but could not be decoded or was too
    // large, so TIFF gets its turn then too.
    if (!image && mime.hasFormat(QStringLiteral("image/tiff")))
        image = decodedImage(mime.data(QStringLiteral("image/tiff")), "tiff");
    if (!image && mime.hasUrls()) {
        for (const QUrl& url : mime.urls()) {
            if (!url.isLocalFile())
                continue;
            QFile file(url.toLocalFile());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // A file that does not decode leaves the picture of an earlier one in place: for a.png
            // followed by notes.txt the answer is a.png.
            if (auto decoded = decodedImage(file))
                image = decoded;
        }
    }
    return image;
}

// The check that open and revert share, made before either touches the board. A path that does not
// exist passes the size test and gets its error from readFile.
Expected<HighlightschemeFile::Contents> editableContents(const QString& path, const QString& typeName)
{
    const QFileInfo info(path);
    if (info.exists() && info.isFile() && info.size() == 0)
        return Error(DocumentFailure(DocumentError::FileIsEmpty));
    // An empty type name makes no claim about the type and is let through.
    if (!typeName.isEmpty() && typeName != QString::fromLatin1(HighlightschemeDocument::typeName))
        return Error(DocumentFailure(DocumentError::UnknownFileType));
    Expected<HighlightschemeFile::Contents> contents = HighlightschemeFile::readFile(path);
    if (!contents)
        return contents.error();
    // Read-only copies are for tagging only; the editor never opens them.
    if (contents->readOnly)
        return Error(DocumentFailure(DocumentError::ReadOnlyFile));
    return contents;
}

} // namespace

HighlightschemeDocument::HighlightschemeDocument(QObject* parent)
    : Document(parent)
    , m_highlightscheme(Highlightscheme::create(this))
{
    // Tagging panels that show this file read it again.
    connect(this, &Document::didSave, this, [this] {
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::savedHighlightscheme), this);
    });
}

HighlightschemeDocument::~HighlightschemeDocument()
{
    // The board is shared through highlightscheme() and can outlive the document, so its pointer
    // back has to be cleared here.
    if (m_highlightscheme)
        m_highlightscheme->setDocument(nullptr);
}

std::optional<Error> HighlightschemeDocument::readFromUrl(const QString& path, const QString& typeName)
{
    Expected<HighlightschemeFile::Contents> contents = editableContents(path, typeName);
    if (!contents)
        return contents.error();
    // Raised before load, not after it: a load that finished at once would otherwise have its
    // cleared flag set again, and saves would stay blocked.
    m_loading = true;
    m_highlightscheme->load(contents->dictionary, nullptr, {});
    return std::nullopt;
}

std::optional<Error> HighlightschemeDocument::revert()
{
    if (fileUrl().isEmpty())
        return DocumentFailure(DocumentError::FileDoesNotExists);
    // A load under way is already filling the board, so there is nothing to go back to, and this
    // counts as success.
    if (m_loading)
        return std::nullopt;
    // Read first: a file that went bad leaves the board the analyst has.
    Expected<HighlightschemeFile::Contents> contents = editableContents(fileUrl(), fileType());
    if (!contents)
        return contents.error();
    // The same board object is emptied and filled again, so whoever holds highlightscheme() still
    // has the document's board afterwards. The new search object refers to the board through a
    // weak pointer and so does not keep it alive.
    Highlightscheme& scheme = *m_highlightscheme;
    scheme.dispose();
    scheme.setStoredHighlightButtons({});
    scheme.setSearchReplace(
        std::make_shared<HighlightschemeSearchReplace>(std::weak_ptr<SearchReplaceDelegate>(m_highlightscheme)));
    m_loading = true;
    scheme.load(contents->dictionary, nullptr, {});
    return std::nullopt;
}

Expected<std::shared_ptr<Document>> HighlightschemeDocument::duplicate()
{
    if (fileUrl().isEmpty())
        return Error(DocumentFailure(DocumentError::FileDoesNotExists));
    // Works from the file, not from the board: edits that are not saved yet do not reach the
    // duplicate.
    return DocumentController::shared().duplicateDocument(fileUrl(), displayName());
}

Expected<QByteArray> HighlightschemeDocument::dataOfType(const QString&)
{
    // jsonData reports failure by throwing an Error; here it becomes the error side of the result,
    // which is what callers of this method look at.
    try {
        return HighlightschemeFile::jsonData(*m_highlightscheme);
    } catch (const Error& error) {
        return error;
    }
}

void HighlightschemeDocument::saveTo(
    const QString& path, const QString& typeName, SaveOperation operation, SaveCompletion completion)
{
    // The board is not all there yet: writing it now would cut the file short.
    if (m_loading) {
        // The completion still runs, so a caller that waits for it can go on.
        if (completion)
            completion(std::nullopt);
        return;
    }
    Document::saveTo(path, typeName, operation, std::move(completion));
}

std::optional<Error> HighlightschemeDocument::saveReadOnlyCopy(const QString& path)
{
    // Written from the board as it stands, edits not yet saved included.
    return HighlightschemeFile::writeReadOnly(*m_highlightscheme, path);
}

QString HighlightschemeDocument::readOnlyCopyName() const
{
    QString name = displayName();
    // An untitled document without a display name proposes "Highlight scheme read-only" where
    // there is no translation.
    if (name.isEmpty())
        name = localized("Highlight scheme", "highlight scheme document");
    return name + QStringLiteral(" ") + localized("read-only", "highlight scheme document");
}

// --- pasteboard

void HighlightschemeDocument::copy()
{
    const auto selected = m_highlightscheme->selectedHighlightButtons();
    if (selected.empty())
        return;
    auto* mime = new QMimeData;
    HighlightButtonArchive::write(*mime, selected);
    // The clipboard takes ownership of the mime object, so it must not be deleted or used after
    // this.
    QGuiApplication::clipboard()->setMimeData(mime);
}

void HighlightschemeDocument::cut()
{
    if (m_highlightscheme->selectedHighlightButtons().empty())
        return;
    // Has to come first: copy reads the selection that the board's cut then removes.
    copy();
    m_highlightscheme->cut();
}

void HighlightschemeDocument::paste()
{
    // The pointer may be null and belongs to the clipboard, so it is used at once and not kept.
    if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData())
        paste(*mime);
}

void HighlightschemeDocument::paste(const QMimeData& mime)
{
    Highlightscheme& scheme = *m_highlightscheme;
    // Buttons win over an image when the clipboard offers both. The old selection is dropped
    // first, so that the pasted buttons alone end up selected.
    if (HighlightButtonArchive::hasButtons(mime)) {
        scheme.deselectAllButtons();
        for (const QByteArray& item : HighlightButtonArchive::items(mime)) {
            auto button = HighlightButtonArchive::button(item);
            // An item that cannot be read back is skipped and the others are still pasted.
            if (!button)
                continue;
            // pasteButton places the button and lists it but neither adds its observers nor
            // selects it, unlike addButton, so both follow here.
            scheme.pasteButton(button, QStringLiteral("paste button"));
            button->addObservers();
            button->setSelected(true);
        }
        scheme.postUpdateInspectors();
        return;
    }
    const std::optional<QImage> image = pastedImage(mime);
    if (!image)
        return;
    const auto selected = scheme.selectedHighlightButtons();
    if (!selected.empty()) {
        scheme.setButtonsOptionalImage(selected, *image);
        return;
    }
    // Adding the button and giving it the picture are separate undoable calls; the group makes
    // them one step.
    UndoManager* undo = undoManager();
    undo->beginUndoGrouping();
    auto button = std::make_shared<HighlightButton>();
    scheme.deselectAllButtons();
    scheme.addButton(button, QStringLiteral("add button"));
    const double width = image->width(), height = image->height();
    // A 400 x 100 picture gives a button of 200 x 50, a 100 x 400 one 50 x 200, a square one 200 x
    // 200. decodedImage refuses null images, so neither side is zero. The size needs no undo
    // record of its own, because undoing the add takes the whole button off the board.
    button->setSize(width > height ? QSizeF(200, 200 * height / width) : QSizeF(width / height * 200, 200));
    button->clearRectCache();
    scheme.setButtonsOptionalImage({ button }, *image);
    undo->setActionName(localized("add button", "Add button"));
    undo->endUndoGrouping();
}

void HighlightschemeDocument::showLoadingIndicator()
{
    // Also raises the loading flag, so saves write nothing from this point on, not just from the
    // start of load.
    m_loading = true;
    m_loadingProgress = 0;
    m_showingLoadingIndicator = true;
    if (HighlightschemeWindows* windows = HighlightschemeWindows::shared())
        windows->loadingStateChanged(*this);
}

void HighlightschemeDocument::setLoadingProgress(double percent)
{
    m_loadingProgress = percent;
    if (HighlightschemeWindows* windows = HighlightschemeWindows::shared())
        windows->loadingStateChanged(*this);
}

void HighlightschemeDocument::finishLoading()
{
    // What the loader counted while filling the board is the file's content, not an edit.
    if (m_loading)
        updateChangeCount(ChangeType::changeCleared);
    m_loading = false;
    m_loadingProgress = 100;
    if (HighlightschemeWindows* windows = HighlightschemeWindows::shared())
        windows->loadingStateChanged(*this);
    // With the document as context object the timer is dropped if the document is destroyed before
    // it fires.
    QTimer::singleShot(200, this, [this] {
        m_showingLoadingIndicator = false;
        m_loadingProgress = 0;
        if (HighlightschemeWindows* windows = HighlightschemeWindows::shared())
            windows->loadingStateChanged(*this);
    });
}

void HighlightschemeDocument::makeWindowControllers()
{
    if (HighlightschemeWindows* windows = HighlightschemeWindows::shared())
        windows->makeWindowControllers(*this);
}

void HighlightschemeDocument::showWindows()
{
    if (HighlightschemeWindows* windows = HighlightschemeWindows::shared())
        windows->showWindows(*this);
}

void HighlightschemeDocument::canClose(std::function<void(bool shouldClose)> completion)
{
    HighlightschemeWindows* windows = HighlightschemeWindows::shared();
    // A true answer means the window side has taken over the question and the completion with it.
    // The completion is passed without a move because the base class still needs it in the other
    // case.
    if (windows && windows->askToSaveChanges(*this, completion))
        return;
    Document::canClose(std::move(completion));
}

namespace {

// One presenter for all documents. The function-local static is built on first use, so it can be
// installed at any point of start-up.
HighlightschemeDocument::VariablesPresenter& variablesPresenter()
{
    static HighlightschemeDocument::VariablesPresenter presenter;
    return presenter;
}

} // namespace

void HighlightschemeDocument::setVariablesPresenter(VariablesPresenter presenter)
{
    variablesPresenter() = std::move(presenter);
}

void HighlightschemeDocument::variablesShow(QWidget* window)
{
    if (isClosed() || !variablesPresenter())
        return;
    // The QPointer turns null when the window was destroyed in the meantime; the presenter then
    // gets null and makes a new one.
    m_variableWindowController = variablesPresenter()(*this, m_variableWindowController.data(), window);
}

void HighlightschemeDocument::close()
{
    // A second call does nothing, so the board is not disposed again and the base class closes
    // once.
    if (isClosed())
        return;
    // The variables window shows this board: it goes before the board is taken apart.
    if (m_variableWindowController)
        delete m_variableWindowController.data();
    if (m_highlightscheme)
        m_highlightscheme->dispose();
    Document::close();
}

void HighlightschemeDocument::fitToDeviceBounds(bool keepAspect)
{
    Highlightscheme& scheme = *m_highlightscheme;
    // A copy of the list, so the setters called in the loop below cannot disturb the iteration.
    const auto buttons = scheme.highlightButtons();
    if (buttons.empty())
        return;
    // The class is registered before the stored preference is decoded into it.
    iDeviceInformation::registerKeyedClass();
    const auto device = KeyedCoding::fromVariantAs<iDeviceInformation>(
        Preferences::get(PreferenceIdentifier::Highlight::HighlightschemeLastDevice, QVariant()));
    const QString orientation
        = Preferences::getString(PreferenceIdentifier::Highlight::HighlightschemeLastDeviceOrientation, QString());
    if (!device || orientation.isEmpty()) {
        Functions::showMessage(
            localized("Make sure you have iDevice bounds selected.", "Error no iDevice bounds in highlightscheme"),
            AlertStyle::warning);
        return;
    }
    QSizeF target = device->size(orientation);
    target.setHeight(target.height() - 25);
    double minX = buttons.front()->position().x(), minY = buttons.front()->position().y();
    double maxX = buttons.front()->rect().right(), maxY = buttons.front()->rect().bottom();
    for (const auto& button : buttons) {
        minX = std::min(minX, button->position().x());
        minY = std::min(minY, button->position().y());
        maxX = std::max(maxX, button->rect().right());
        maxY = std::max(maxY, button->rect().bottom());
    }
    // The right edge plus the left margin again: buttons from x = 20 to 300 give a width of 320.
    // On a target 640 wide the factor is 2 and they end up from 40 to 600, with 40 left free on
    // both sides. Height works the same way.
    const double extentWidth = maxX + minX, extentHeight = maxY + minY;
    // Buttons far enough into negative coordinates make an extent zero or negative, which would
    // divide by zero or mirror the board.
    if (extentWidth <= 0 || extentHeight <= 0)
        return;
    double scaleX = target.width() / extentWidth, scaleY = target.height() / extentHeight;
    // Factors of 2 and 1.5 become 1.5 for both axes, so the board fits in both directions and
    // keeps its proportions.
    if (keepAspect)
        scaleX = scaleY = std::min(scaleX, scaleY);
    UndoManager* undo = undoManager();
    undo->beginUndoGrouping();
    // Position and size are scaled from the origin by the same factors, so the gaps between
    // buttons shrink or grow with them. Each button has its own target rectangle and needs its own
    // call; the group joins them into one step.
    for (const auto& button : buttons) {
        const QPointF position = button->position();
        const QSizeF size = button->size();
        scheme.setButtonsRect({ button }, HighlightButtonSetValueForType::rect,
            QRectF(position.x() * scaleX, position.y() * scaleY, size.width() * scaleX, size.height() * scaleY));
    }
    undo->setActionName(localized("resize to bounds", "Resize to bounds"));
    undo->endUndoGrouping();
}
