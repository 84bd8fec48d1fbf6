#pragma once

// An open sheet in which the analyst types the replacement names and picks the replacement colours of a scheme's
// variables. The window that shows it lives in the user interface; the scheme only keeps it while it is open.
class VariableReplacementSheet {
public:
    virtual ~VariableReplacementSheet() = default;
    // Copies the stored replacements into the scheme's variables and shows them again.
    virtual void reload() = 0;
    // Ends the sheet as cancelled; its own run then finishes with false.
    virtual void cancel() = 0;
};
