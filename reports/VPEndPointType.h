#pragma once

#include <QString>

// What an end-point block delivers: the text (Default) or the background of its item.
enum class VPEndPointType { Default, Background };

QString storedName(VPEndPointType type);
