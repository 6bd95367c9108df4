/*
 * Holds the file window's two flags, both 0 at start.
 */
#include "ui/review/file_window_words.h"

uint8_t gFileWindowRead = 0;
uint8_t gFileWindowExited = 0;
