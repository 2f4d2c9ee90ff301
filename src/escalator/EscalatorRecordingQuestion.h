#pragma once
// Makes CMeasInfoEscalatorDlg the question that the project tree's escalator import and the
// acceleration-device page's drop on an escalator set ask (what a recording measured), with
// the sensor position preset when the drop chose it. Called once at start-up.
void RegisterEscalatorRecordingQuestion();
