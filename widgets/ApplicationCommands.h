#pragma once

#include <QString>

// What the menus and the start window ask of the application as a whole rather than of a document. The
// application delegate implements it and is the shared one while it lives. Main thread.
class ApplicationCommands {
public:
    virtual ~ApplicationCommands();

    // Shows the preferences window, made on first use and kept.
    virtual void showPreferencesWindow() = 0;
    // Opens the help book named by its identifier ("Quorlane", "QorlRemote", "QorlWatch"); any other does nothing.
    virtual void showHelp(const QString& identifier) = 0;
    // The about box.
    virtual void showAboutWindow() = 0;
    // The angle layout editor, made on first use and kept.
    virtual void showAngleLayoutEditor() = 0;
    // The export queue window, without adding a row.
    virtual void showProgressWindow() = 0;
    // The general conditions again, with the acceptance ticked.
    virtual void showGeneralAgreement() = 0;
    // Checks for a newer version now and shows it, or says why it could not.
    virtual void showAutoUpdateWindow() = 0;
    // The issue report form.
    virtual void reportIssue() = 0;
    // An open panel for at least two project packages, then the combine window with them.
    virtual void combineProjects() = 0;
    // A package of another analysis tool converted into a new project, or into a new stand-alone playlist.
    virtual void convertSportsCode(bool standalone) = 0;

    // The running implementation, or null.
    static ApplicationCommands* shared();
    static void setShared(ApplicationCommands* commands);
};
