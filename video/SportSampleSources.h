#pragma once

#include "detection/SportDetector.h"

#include <vector>

class Angles;

// The real videos of the angles, angle by angle in order, as the sport detector and its sample package sample
// them: each file with the length of its used part. Placeholders are left out.
std::vector<SportSampleSource> sportSampleSources(const Angles& angles);
