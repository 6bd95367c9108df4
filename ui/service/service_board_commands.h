// The board socket's hands on the service screens: `perfcounter advance
// SECONDS` moves the high-resolution counter the test pattern reads, and
// `status` gains locked= (the recorder lock) and backlight= (what the
// backlight register was last given).
#pragma once

void RegisterServiceBoardCommands();
