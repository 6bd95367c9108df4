// The configuration-wide actions: saving the whole configuration as a named
// configuration file, resetting it, the bench mode and the setup printout,
// each refused while an acquisition or a chart runs.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/setup_record.h"

// 0 the binary image, other a text listing; every save writes the image.
extern uint8_t gConfigSaveAsText;

// 1 (and the running message, once) while an acquisition or a chart runs;
// in power analysis a refusal also releases the display hold.
uint8_t RejectConfigChangeIfRunning();
// Saves the 34,008 bytes of gSetup as path + ".cnf" (the buffer has room for
// 5 more bytes). An existing file is never overwritten (status 4). Non-zero
// when refused because running; else the outcome is gRecordingStatus (1
// written and closed). A failure leaves no file behind and is posted.
uint8_t SaveConfigurationFile(char* path);
// The same save of an image of the setup taken under the data lock, once
// the run check has passed: what touches the medium, run without the lock.
uint8_t WriteConfigurationFile(char* path, const SetupRecord& image);
// Back to the default configuration, refused while running.
void ResetConfiguration();
// Bench mode 0 NORMAL, 1 BIS, 2 SIMU; non-zero when refused.
uint8_t SetBenchMode(uint8_t mode);
// Stops the paper drive; paper output is not available, so nothing prints.
uint8_t PrintSetupOnPaper();
