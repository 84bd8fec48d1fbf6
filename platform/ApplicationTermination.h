#pragma once

// Whether the application is ending: set while the quit asks its questions and closes the documents, so that
// work started by a closing window (a reload, a load) is skipped. Main thread.
class ApplicationTermination {
public:
    static bool isTerminating();
    static void setTerminating(bool terminating);
};
