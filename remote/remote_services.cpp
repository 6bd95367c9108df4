#include "remote/remote_services.h"

SharedWord<uint8_t> gModbusStopFlag = 0;

// The Modbus server waits for its client's next request without looking at
// the quit flag: its sockets are shut down so that it ends with the others.
void NetworkShutdownHook() { CloseModbusListener(); }
