#include "ui/shell/shared_brushes.h"

// Placeholder: the shared brushes are not built yet.
void UpdateSharedBrushColours() {}
