#include "remote/remote_services.h"

uint8_t gFtpOnFlash = 0;

// Placeholders until the Ethernet, FTP, USB and WLAN settings are built.
void InitWlan() {}
void ConfigureFtpServer() {}
void SelectUsbOtgDriver() {}
void LoadEthernetSettings() {}
