#include "remote/remote_services.h"

// Placeholder until the WLAN service is built.
void InitWlan() {}
