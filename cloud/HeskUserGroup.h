#pragma once

#include <QString>

// What members and groups share, so that one list of the upload forms can hold both.
class HeskUserGroup {
public:
    virtual ~HeskUserGroup() = default;

    virtual QString identifier() const = 0;
    virtual QString displayName() const = 0;
    virtual QString detailedName() const = 0;
};
