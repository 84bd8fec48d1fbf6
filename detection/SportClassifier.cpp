/*
 * Holds the virtual destructor through which implementations are deleted by base pointer.
 */
#include "detection/SportClassifier.h"

SportClassifier::~SportClassifier() = default;
