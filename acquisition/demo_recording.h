#pragma once

// Loads the demonstration recording "\flashdisk\TST_FIC.rec".
void LoadDemoRecording();
