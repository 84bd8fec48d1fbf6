#pragma once

#include <QString>

#include <optional>

class CameraConnection;

// The one warning shown with a capture source before it is previewed or recorded, or none: its error, a USB 2
// port, DeckLink drivers older than 11.4, output larger than or shaped unlike the input, and (for attached
// sources) a sound device that is gone; the first that applies.
std::optional<QString> checkDeckLinkCaptureSetup(const CameraConnection& connection);

// The question before capturing when `connection`'s output is wider or taller than its input: it names the
// camera and the size the output would scale it up to. None otherwise.
std::optional<QString> upscalingQuestion(const CameraConnection& connection);

// The driver message for an installed DeckLink API version ordering before "11.4.0"; none otherwise.
std::optional<QString> deckLinkDriverWarning(const std::optional<QString>& apiVersion);

// Text order with runs of digits compared by their value, without a locale ("11.10" after "11.4"; "11.4" before
// "11.4.0"): negative, zero or positive.
int compareNumerically(const QString& a, const QString& b);
