/*
 * Opens an angle editor for a project document and carries its edits back when the window closes.
 * openEditor looks for an existing editor among the document's direct children before it makes
 * one. The session and the view share a working copy of the angles, which windowWillClose hands to
 * the project if the session reports a change. While open, the controller is registered with the
 * project's angles, and both closing and destruction take that registration back.
 */
#include "app/ui/AngleEditorWindowController.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/Functions.h"
#include "video/AngleEditorSession.h"
#include "video/ui/AngleEditorView.h"
#include "widgets/HelpButton.h"
#include "widgets/InterfaceIdentifier.h"

AngleEditorWindowController::AngleEditorWindowController(ProjectDocument* document)
    : SkinnedWindowController(QStringLiteral("AngleEditor"), document)
    , m_document(document)
    , m_session(std::make_shared<AngleEditorSession>(
          *document->projectAngles().angles(), document->projectAngles().videosFolder()))
    , m_view(new AngleEditorView(m_session))
{
    setObjectName(QString::fromLatin1(InterfaceIdentifier::Scene::angleEditorWindowController));
    m_view->setAttribute(Qt::WA_DeleteOnClose, false);
    m_view->setWindowTitle(localized("Angle Editor", "angle editor window"));
    m_view->resize(1100, 700);
    connect(m_view, &AngleEditorView::message, this,
        [this](const QString& text) { Functions::showMessage(text, AlertStyle::informational, m_view); });
    setWindow(m_view);
    HelpButton::placeInCorner(this->window(), QStringLiteral("Two angles and layouts"));
    document->projectAngles().setAngleEditor(this);
}

AngleEditorWindowController::~AngleEditorWindowController()
{
    // A document being destroyed clears this QPointer before it deletes its children, so the
    // project is not touched then. The comparison keeps another editor's registration in place.
    if (m_document && m_document->projectAngles().angleEditor() == this)
        m_document->projectAngles().setAngleEditor(nullptr);
}

void AngleEditorWindowController::reloadPlayers()
{
    if (!m_document)
        return;
    // The session must hold the new videos before the view rebuilds its players from it.
    m_session->takeInProjectChanges(*m_document->projectAngles().angles());
    m_view->reloadPlayers();
}

AngleEditorWindowController* AngleEditorWindowController::openEditor(ProjectDocument* document)
{
    if (!document)
        return nullptr;
    auto* editor = document->findChild<AngleEditorWindowController*>(QString(), Qt::FindDirectChildrenOnly);
    if (!editor)
        editor = new AngleEditorWindowController(document);
    editor->showWindow();
    return editor;
}

AngleEditorWindowController* AngleEditorWindowController::show(ProjectDocument* document, QWidget* parentWindow)
{
    if (document && document->captureMode()) {
        Functions::showMessage(localized("This function is not available while in capture mode.", "angle editor"),
            AlertStyle::informational, parentWindow);
        return nullptr;
    }
    return openEditor(document);
}

void AngleEditorWindowController::windowWillClose()
{
    m_view->stopPlayers();
    if (m_document && m_document->projectAngles().angleEditor() == this)
        m_document->projectAngles().setAngleEditor(nullptr);
    if (m_document && m_session->isChanged())
        m_document->projectAngles().replaceAngles(m_session->dictionaries());
    SkinnedWindowController::windowWillClose();
    // The next opening starts from the project's angles again.
    setParent(nullptr);
    // Detached first, so openEditor's child search no longer finds this editor while its deletion
    // waits for the event loop.
    deleteLater();
}
