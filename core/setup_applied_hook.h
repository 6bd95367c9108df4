// A hook header: the setup's defaults, validation and application reach up
// into the acquisition, the power analysis and the chart, whose state derives
// from the setup. The menus register the steps at start-up
// (RegisterSetupStepHandlers), before any setup is loaded; until then, and
// after a registration of nullptr, each step does nothing and only the
// core's own repairs of the setup are made.
#pragma once

// The steps, each called at one point among the core's repairs; the comment
// says where. A registered table is read, never written: it stays for the
// life of the program.
struct SetupSteps {
    void (*chartOrder)();        // each trace layout clamped: the chart's label order rebuilt
    void (*analysisDefaults)();  // defaults, before those of the files: the analysis block, the speed check
    void (*analysisItems)();     // defaults, after the custom pages: the analysis item table
    void (*reviewWindow)();      // validation, after the function channels: the review window clamped
    void (*analysisAndSpeed)();  // validation, after the logic trace height: the analysis, the speed check
    void (*speedLimit)();        // validation, after the bands: the memory speed limit back to its start
    void (*hardware)();          // application, after the pulses per mm: the run programmed
};

// Any thread may call these.
void RegisterSetupSteps(const SetupSteps* steps);
void RunChartOrderStep();
void RunAnalysisDefaultsStep();
void RunAnalysisItemsStep();
void RunReviewWindowStep();
void RunAnalysisAndSpeedStep();
void RunSpeedLimitStep();
void RunHardwareStep();
