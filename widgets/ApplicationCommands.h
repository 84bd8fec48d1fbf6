#pragma once

// What the menus and the start window ask of the application as a whole rather than of a document. The
// application delegate implements it and is the shared one while it lives. Main thread.
class ApplicationCommands {
public:
    virtual ~ApplicationCommands();

    // Shows the preferences window, made on first use and kept.
    virtual void showPreferencesWindow() = 0;

    // The running implementation, or null.
    static ApplicationCommands* shared();
    static void setShared(ApplicationCommands* commands);
};
