// Heavier work of the user interface, handed to the main-loop thread.
#pragma once

using UiAction = void (*)();

// Queues an action for the main loop's next pass; at most three wait, a
// fourth is dropped (returns false).
bool PostUiAction(UiAction action);
// Runs and clears the queued actions in order; skipped for this pass when
// the queue is being written.
void RunUiActions();
