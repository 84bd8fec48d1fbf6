#pragma once

#include "cloud/HeskPermissionSwitches.h"

struct HeskSecurity;

// What a member is given on an uploaded project; all off at first and set by the upload form, never read from
// the service.
struct HeskProjectPermissions : HeskPermissionSwitches {
    // Turn on, respectively off, every switch whose family the member's "projects" rights grant: "edit" the edit,
    // playlist, share and playlist-share switches; "read" read, own playlists, own playlist sharing and download;
    // "remove" remove. Switches of families not granted stay as they are.
    void selectAll(const HeskSecurity& security);
    void deselectAll(const HeskSecurity& security);

private:
    void setGranted(const HeskSecurity& security, bool value);
};
