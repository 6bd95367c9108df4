// The start-up of the instrument: files, hardware, threads and services.
#pragma once

void StartSystem();
void LoadStartupState();
