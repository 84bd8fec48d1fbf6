#pragma once

#include <QStringList>

class Document;

// What the start window, its recent documents and the main menu ask of the application's documents. The
// application's document controller implements it. Main thread.
class DocumentCommands {
public:
    virtual ~DocumentCommands();

    // A new project, which chooses its first video before its window opens.
    virtual void newDocument() = 0;
    // The open dialog.
    virtual void openDocument() = 0;
    // A new highlight scheme in its own window; the new document, or null when none opened.
    virtual Document* openHighlightschemeBuilder() = 0;
    // A new, untitled report in its designer window; made from a project or playlist (`dataSource`), it starts
    // with that document's data.
    virtual void openReportBuilder(Document* dataSource = nullptr) = 0;
    // A new, untitled multi-project report in its window.
    virtual void openMultiProjectReportBuilder() = 0;
    // The capture setup for a new capture project, in place of the start window.
    virtual void startNewCapturingProject() = 0;
    // A new stand-alone playlist at a place the user chooses.
    virtual void newStandalonePlaylist() = 0;
    // A new stand-alone playlist made of a Synergy export folder.
    virtual void synergyImport() = 0;
    // Opens and shows each document.
    virtual void openDocumentsAndShow(const QStringList& paths) = 0;

    // The shared document controller when it takes these commands, else null.
    static DocumentCommands* shared();
};
