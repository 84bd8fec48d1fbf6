#include "scheme/HighlightschemeFile.h"
