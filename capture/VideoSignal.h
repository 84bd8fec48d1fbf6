#pragma once

class QImage;

// Whether a frame shows a picture rather than one uniform colour (black, blue, …): the pixels on a 10-pixel grid,
// compared with the top-left pixel in tenths of each of red, green and blue. A null image has no signal; one
// smaller than the grid has only its top-left pixel to compare and so none.
bool showsVideoSignal(const QImage& image);
