#pragma once

#include <QString>
#include <QUuid>

// The identity as files store it: upper-case hexadecimal in groups of 8-4-4-4-12, without braces; the same text as
// uuid.toString(QUuid::WithoutBraces).toUpper(), written in one pass.
QString upperCaseUuidText(const QUuid& uuid);
