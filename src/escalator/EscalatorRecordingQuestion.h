#pragma once
// Makes CMeasInfoEscalatorDlg the question that the project tree's escalator import asks
// (what an imported recording measured). Called once at start-up.
void RegisterEscalatorRecordingQuestion();
