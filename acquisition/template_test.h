// The template (GO/NO-GO) test of memory runs.
//
// Placeholder until the template test is built: no run is ever compared.
#pragma once

// The 200 Hz step run after the acquisition state machine.
inline void TemplateCheckStep() {}
// Outside the template mode the comparison always reports the end of the run.
inline int CompareWithGoNoGoTemplate() { return 1; }
