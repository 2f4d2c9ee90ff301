#pragma once
// Registers every view of the program with CViewRegistry::Program(), and what lower layers
// reach through interfaces they own (evaluation bodies, the escalator import question, the
// converters of older ride recordings, the printer of the project page's load reports). Called once by main() before the main window is
// built; the views' libraries are linked into the program here, so that the shell's library
// depends on none of them.
void RegisterProgramViews();
