// The "RAZ" "blocs" action: forget the memory blocks of the last run.
#pragma once

// Refused, with "Arrêter le tracé ou l'acquisition" in the error window,
// while an acquisition runs or the recording writer works.
void ResetMemoryBlocksIfIdle();
// Clears the blocks-present byte, the block validity mark and the block
// exponent of the last run.
void ResetMemoryBlocks();
