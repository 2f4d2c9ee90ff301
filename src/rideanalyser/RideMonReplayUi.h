#pragma once
// Installs the ride monitor's replay with the engine (SetDeviceAlgorithmSimulation) and lets
// it reach the user: the settings dialog and the event and summary boxes run on the GUI
// thread while the evaluation thread waits for them. The wait ends when the engine is asked
// to stop, so that a view that closes meanwhile can join its worker: the run then ends
// without settings (as if cancelled) or stops before its next sample.
class CRideEvaluator;

void InstallRideMonReplay();

// Closes the settings dialog of a run that is waiting for it (as Cancel) and the run's box on
// screen, for a view that goes away while they are up.
void CloseRideMonReplayDialog();
