#pragma once
// Registers every view of the program with CViewRegistry::Program(). Called once by main()
// before the main window is built; the views' libraries are linked into the program here,
// so that the shell's library depends on none of them.
void RegisterProgramViews();
