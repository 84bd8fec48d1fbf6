#pragma once

#include "app/AppDelegate.h"
#include "platform/UserDefaults.h"
#include "services/CoreDataController.h"
#include "tests/app/ApplicationDefaults.h"
#include "tests/app/SavedProjectWindow.h"

#include <memory>

// A saved project in its real window beside the application's delegate, with settings and a database of the
// test's own.
struct DelegateProjectWindow : SavedProjectWindow {
    std::shared_ptr<UserDefaults> defaults;
    std::unique_ptr<AppDelegate> delegate;

    void SetUp() override
    {
        defaults = std::make_shared<UserDefaults>(folder.filePath("defaults.plist"));
        useApplicationDefaults(defaults);
        delegate = std::make_unique<AppDelegate>();
        CoreDataController::setShared(std::make_shared<CoreDataController>(folder.filePath("database"), 100));
        SavedProjectWindow::SetUp();
    }
    void TearDown() override
    {
        SavedProjectWindow::TearDown();
        delegate.reset();
        CoreDataController::setShared(nullptr);
        UserDefaults::setStandardForTesting(nullptr);
    }
};
