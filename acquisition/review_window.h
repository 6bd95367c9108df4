// The trace's length and the review window over a stored run: the views
// set them, and the acquisition's ring and stored-run review work in them.
#pragma once
#include <cstdint>

// Length of the displayed trace in points.
extern uint32_t gTraceLength;
// The review window over a stored run, in review units.
extern double gReviewScale;
extern double gReviewWindowStart;
extern double gReviewWindowLength;
// How far into the scale the stored run really holds samples.
extern double gRecordDuration;

// The review window becomes the whole record.
void ResetReviewRange();
