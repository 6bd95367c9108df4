#include "ui/chart/ft_page_state.h"

volatile uint8_t gFtRefreshCountdown = 0;
