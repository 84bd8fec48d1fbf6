#pragma once

class QorlDocumentController;

// The application's command that turns a Synergy export folder into a new stand-alone playlist: the folder panel,
// the check, the save panel, the copies under a progress window with Cancel, and the new playlist opened. Needs no
// project. Main thread; returns at once.
void runSynergyImport(QorlDocumentController& controller);
