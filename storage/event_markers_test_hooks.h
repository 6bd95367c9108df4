// For tests only: a resize of the marker list that the heap refuses cannot
// be had on demand, so it can be made to fail.
#pragma once

// true: every resize of the marker list fails until set back to false.
void SetMarkerResizeFailsForTest(bool fails);
