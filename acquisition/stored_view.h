// The review of a stored acquisition (memory blocks or a loaded file).
#pragma once

void ShowStoredAcquisition();
