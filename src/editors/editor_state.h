// src/editors, the editors' working state as a whole. Each editor screen keeps its own state in one struct
// of its own under the screen's own names: the merge screen's MergeScreenState, the test frequencies'
// TestFrequencyState, Feature Option's cycle counters in FeatureOptionState, and inside their files the
// systems and cursors of the two system editors, of their System Data windows and of the repeater editor.
// Each has its reset, declared in the screen's header. The windows' places are state/window_places.h.
#pragma once

// Every editor screen's state as a program start has it.
void reset_editor_state();
