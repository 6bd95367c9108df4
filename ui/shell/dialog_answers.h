// The answer of a pop-up dialog: the opener fills the dialog's request
// fields, opens it and is called back once when the dialog closes with its
// answer (the window disabled and enabled again); a dialog removed without
// an answer, by a page switch for example, calls nobody.
#pragma once
#include <cstdint>

#include "platform/xaml/xaml_application.h"

using DialogAnswered = void (*)();

// Opens pop-up id and hooks done on it. E_FAIL, with done never called,
// when no new window stands on top of the pop-up stack afterwards (no
// application yet, or a full stack).
HRESULT OpenDialogForAnswer(int32_t id, DialogAnswered done);
