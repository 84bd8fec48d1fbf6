#pragma once

#include "reports/MultiProjectLoader.h"

// Reads the packages of multi-project reports as project documents for external use: no window, no autosave, no
// clean-up, no questions or alerts, no checks of the videos. Installed at start-up.
class ExternalProjectLoader : public MultiProjectLoader {
public:
    void load(const QString& path, Completion completion) override;
};
