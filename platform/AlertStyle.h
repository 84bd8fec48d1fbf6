#pragma once

// The look of an alert; the numbers are those stored and passed on by callers.
enum class AlertStyle { warning = 0, informational = 1, critical = 2 };
