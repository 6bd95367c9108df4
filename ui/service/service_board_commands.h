// The board socket's hands on the service screens: `perfcounter advance
// SECONDS` moves the high-resolution counter the test pattern reads, and
// `status` gains locked= (the recorder lock) and backlight= (the level the
// backlight was last set to).
#pragma once

void RegisterServiceBoardCommands();
