#pragma once

#include "app/QorlDocumentController.h"
#include "app/ui/CaptureDeviceSelectionWindowController.h"
#include "app/ui/SplashViewController.h"
#include "app/ui/SplashWindowController.h"
#include "capture/ui/CaptureDeviceSelectionWindow.h"
#include "project/ProjectDocument.h"
#include "tests/common/SavePanelAnswer.h"
#include "media/CaptureDeviceDiscovery.h"
#include "platform/UserDefaults.h"
#include "services/CoreDataController.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>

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

// A home of the setup window's own: its defaults, its database, and no attached devices, until it goes.
struct NetworkCameraHome {
    NetworkCameraHome()
    {
        UserDefaults::setStandardForTesting(
            std::make_shared<UserDefaults>(home.filePath(QStringLiteral("defaults.plist"))));
        Preferences::registerDefaults();
        CoreDataController::setShared(std::make_shared<CoreDataController>(home.path(), 50));
        CaptureDeviceDiscovery::setProvider([](CaptureMediaType) { return std::vector<CaptureDeviceDescription> {}; });
    }
    ~NetworkCameraHome()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CaptureDeviceDiscovery::setProvider({});
        CoreDataController::setShared(nullptr);
        UserDefaults::setStandardForTesting(nullptr);
    }
    QTemporaryDir home;
};
