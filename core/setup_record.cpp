/*
 * Defines the one shared setup record, value-initialised before main starts.
 */
#include "core/setup_record.h"

SetupRecord gSetup = {};
