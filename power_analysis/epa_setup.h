// The power-analysis part of the setup: its defaults and its validation.
#pragma once

void ResetEpaSetup();
void SetEpaDefaults();
void DisableEpaMode();
void ApplyEpaSetup();
// The default measurement items of power analysis.
void LoadDefaultEpaItems();
