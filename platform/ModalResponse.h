#pragma once

// Answers of alerts: the n-th button added answers firstButton + n, however the alert ended
// (a click, the Return or Escape key, or a click made by the program).
struct ModalResponse {
    static constexpr int firstButton = 1000;
    static constexpr int secondButton = 1001;
    static constexpr int thirdButton = 1002;
    // The alert was ended without a button, for instance by the code that began a sheet.
    static constexpr int stop = -1000;
};
