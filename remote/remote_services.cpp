#include "remote/remote_services.h"

SharedWord<uint8_t> gModbusStopFlag = 0;

void NetworkShutdownHook() {}
