// Undo and redo of the editing loop: the window rows and the overflow
// column beside them, kept as whole pictures in a fixed ring.
#pragma once

#include "console/pc/keycodes.h"

namespace mm {

// Steps that can be undone; when the ring is full the oldest step goes.
constexpr int kUndoSteps = 256;

// Codes of the two keys in the editor.
constexpr int kUndoKey = con::kCodeCtrlZ;
constexpr int kRedoKey = con::kCodeCtrlY;

// Forgets every step and takes the window as it stands as the start.
void undo_start();

// Called between two keys, with the editing position read back from the
// console: when the window differs from the last picture, the key just
// handled becomes a step, and the position is noted as the one before the
// next key.
void undo_note();

// Brings back the window and the editing position as they were before the
// last step (undo_back) or after the step last undone (undo_forward), or
// beeps when there is none. The cells are written directly, so the screen
// is shown once, at the next key read.
void undo_back();
void undo_forward();

}  // namespace mm
