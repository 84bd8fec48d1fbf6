#pragma once

// The state of a project as companion apps are told it.
enum class ProjectMode : int { post = 0, live = 1, liveCapturing = 2, noConnection = 3, postPlaying = 4 };
