#pragma once

#include "app/QorlDocumentController.h"
#include "app/ui/CaptureDeviceSelectionWindowController.h"
#include "app/ui/SplashViewController.h"
#include "app/ui/SplashWindowController.h"
#include "capture/ui/CaptureDeviceSelectionWindow.h"
#include "project/ProjectDocument.h"
#include "tests/common/SavePanelAnswer.h"
#include "tests/common/TestSupport.h"

#include <QPushButton>

#include <memory>

// The road into a capture as a new user takes it: the application's documents, the start window, "Capture" on it
// and the capture setup window it opens (null when none opened).
struct CaptureRoad {
    CaptureRoad()
    {
        endSharedDocumentController();
        documents = std::make_unique<QorlDocumentController>();
        CaptureDeviceSelectionWindowController::install();
        splash = std::make_unique<SplashWindowController>();
        splash->showWindow();
        splash->contentViewController()->newCaptureButton()->click();
        setupWindow
            = dynamic_cast<CaptureDeviceSelectionWindowController*>(CaptureDeviceSelectionWindow::windowController());
    }

    // The project "Start capture" made, once it is in capture mode; null until then.
    ProjectDocument* capturingProject() const
    {
        for (const auto& document : documents->documents())
            if (auto* found = qobject_cast<ProjectDocument*>(document.get()); found && found->captureMode())
                return found;
        return nullptr;
    }

    // Closes every document and the setup window, then the start window and the documents' controller.
    void end()
    {
        for (const auto& document : documents->documents())
            document->close();
        spinEventLoop(100);
        CaptureDeviceSelectionWindow::close();
        splash.reset();
        documents.reset();
    }

    std::unique_ptr<QorlDocumentController> documents;
    std::unique_ptr<SplashWindowController> splash;
    CaptureDeviceSelectionWindowController* setupWindow = nullptr;
};
