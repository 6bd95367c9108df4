#include "remote/remote_services.h"

SharedWord<uint8_t> gModbusStopFlag = 0;

// Placeholder until time synchronisation is built.
void InitNtpSync() {}
void NetworkShutdownHook() {}
