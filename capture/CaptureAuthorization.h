#pragma once

#include <QString>

#include <optional>

// Whether this user may open the machine's cameras and microphones: denied when device nodes of the kind exist
// but every one refuses this user (EACCES: typically the user is not in the group that owns them), authorised
// otherwise. A node that is busy or gone refuses nobody.
class CaptureAuthorization {
public:
    enum class Status { authorized, denied };
    enum class Kind { video, audio };

    // A node that refused this user, and the group that owns it (the one to join).
    struct Refusal {
        QString node;
        QString group;
    };

    CaptureAuthorization() = delete;

    static Status videoStatus(const QString& deviceFolder = QStringLiteral("/dev"));
    static Status status(Kind kind, const QString& deviceFolder = QStringLiteral("/dev"));
    // The first refusing node while every node of the kind refuses; none when the kind is authorised.
    static std::optional<Refusal> refusal(Kind kind, const QString& deviceFolder = QStringLiteral("/dev"));
    // What the outline tells the user once when the cameras are refused, naming the group of the refusing node.
    static QString deniedMessage(const QString& deviceFolder = QStringLiteral("/dev"));
};
