#include "ui/chart/ft_page_state.h"

SharedWord<uint8_t> gFtRefreshCountdown = 0;
