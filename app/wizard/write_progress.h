// How far a write has come, as the write step's ring shows it: the measure
// that the wizard and the command-line updater share.
#pragma once

#include "upload_job.h"

namespace nemora {

// The part of what is left to the full ring that each chunk of the
// read-back's marks adds: its fifty marks close nine tenths of it.
inline constexpr double kVerifyMarkShare = 0.045;

// The ratio after one report of the job: the uploader's beginning to write
// takes it to one half, and each chunk with progress marks adds a hundredth.
// Nothing bounds the write's part here: a long write runs past 1. The
// read-back then moves it on from there, by kVerifyMarkShare of what is left
// to 1 for each chunk of its marks: never back, and never past 1 on its own.
double progressedRatio(double ratio, UploadProgress progress);

// The part of the ring that is drawn: none below 0 (or for no number at all),
// all of it from 1 on.
double shownProgressRatio(double ratio);

// The shown part as a whole percentage, 0 to 100.
int progressPercent(double ratio);

}  // namespace nemora
