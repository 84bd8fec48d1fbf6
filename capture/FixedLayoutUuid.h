#pragma once

#include <QUuid>

#include <optional>

// The fixed identity of a generated angle layout: "%08X-%04X-0000-0000-%012X" of k, 2 (preview layouts) or 1
// (project layouts), and i. Nothing when the text does not parse (k or i too large for its group).
std::optional<QUuid> fixedLayoutUUID(long long k, long long i, bool preview);
