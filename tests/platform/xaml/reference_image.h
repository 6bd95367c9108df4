#pragma once

// Painted canvases against reference images kept beside the tests.

#include <string>

#include "platform/xaml/paint_canvas.h"

// Compares the canvas with the PNG at path: a pixel is beyond when one of
// its channels differs by more than channelTolerance; more than
// pixelsAllowed such pixels fail the test, and this run's image is written
// to the test's temporary folder to look at. QES_UPDATE_REFERENCE=1 writes
// the reference from this run instead (look at it before keeping it).
void ExpectMatchesReference(PaintCanvas& canvas, const std::string& path, int channelTolerance,
                            int pixelsAllowed);
