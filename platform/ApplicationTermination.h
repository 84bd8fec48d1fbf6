#pragma once

// Whether the application is ending: set while the quit asks its questions and closes the documents, so that
// work started by a closing window (a reload, a load) is skipped. Main thread.
class ApplicationTermination {
public:
    static bool isTerminating();
    static void setTerminating(bool terminating);
    // The desktop session ends (a logout, a shutdown, SIGTERM) and the documents are being saved: nobody is there to
    // answer an alert, so a failure goes to the log.
    static bool isSessionEnding();
    static void setSessionEnding(bool ending);
};
