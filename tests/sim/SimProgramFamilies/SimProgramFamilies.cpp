/*
 * Ties the name of each family to its help texts and to the function that makes it. Looking a
 * family up builds no simulator: that happens when the caller runs `make` on an entry and then
 * `Start` on the result. Faults go to the `ApplyFault` of the object so made, so the fault texts
 * here are help only, and a fault added to a family must be added here by hand.
 */
#include "SimProgramFamilies/SimProgramFamily.h"

const std::vector<SIMPROGRAMFAMILYDEF>& SimProgramFamilies() {
  // Built on the first call and kept until the program ends, so references to it stay valid. The
  // first four fields of an entry are all `const char*`: two swapped texts still compile, so keep
  // the order name, value, reached, faults. A null value marks a family that takes none, as
  // "online" does. Port numbers are repeated from the families: COM21 must match the 21 that the
  // load family passes to its link.
  static const std::vector<SIMPROGRAMFAMILYDEF> families = {
      {"load", "measurement folders (ADJUST, BALANCE, ...) with their recordings",
       "Bluetooth serial port COM21 (pseudo-terminal)", "COMMAND:KIND[:N], bad-checksum:N", MakeSimLoadFamily},
      {"accel", "its recordings (the device's folder TML)", "Bluetooth serial port COM22 (pseudo-terminal)",
       "COMMAND:KIND[:N], bad-checksum:N", MakeSimAccelFamily},
      {"nadr", "folders DOV, KL2 and TAV with each unit's files; none: one project of two tests;\n"
       "             \"every-kind\": one project of a test of every kind (prints their known values)",
       "HID bridge (test-control unit, sensor unit, load device)", "UNIT:COMMAND:KIND[:N], UNIT:bad-checksum:N",
       MakeSimNadrFamily},
      {"pv12", "nothing, or \"variant\"", "USBXpress bus", "*:KIND[:N], bad-frame, silent-after:N, ignores-stop, prog-answer:XY",
       MakeSimPV12Family},
      {"brk", "the raw reading (a whole number; none: 0)", "USBXpress bus",
       "*:KIND[:N], bad-sample-end, ignore-constants", MakeSimBRKFamily},
      {"bq1", "the counts of the pressure (a whole number; none: 4950, 0 bar)", "USBXpress bus",
       "*:KIND[:N], bad-frame-end, ignore-start, frames-after-stop:N (back to back), sending-after-stop:MS (at the\n"
       "             frame period), sends-on-after-stop (for good), unplug:N:MS (after N frames of a recording,\n"
       "             plugged in again MS ms later), unplug:N (plugged in again on the line \"plug-in bq1\" on stdin)",
       MakeSimBQ1Family},
      {"sound", "nothing (both models), \"text\" or \"bcd\"", "USBXpress bus",
       "*:KIND[:N], quiet, bad-bcd:N, reply-after:STEP:N", MakeSimSoundFamily},
      {"fenwyn", nullptr, "serial port COM23 (pseudo-terminal)",
       "*:KIND[:N], limit-drift, name-room:N, round-factors, ignore-writes, garbage, no-frame-end, split, "
       "stream-garbage, stream-stops:N",
       MakeSimFenwynFamily},
      {"cloud", "lift.json, qv.ini, raw/ (each optional)", "HTTPS on 127.0.0.1 with an authority of its own",
       "status:PATH:CODE, drop:PATH, silence:PATH, html:PATH, bad-md5:PATH, short-data:PATH; KIND+N: after N "
       "requests of PATH passed",
       MakeSimCloudFamily},
      {"online", nullptr, "HID bridge (acceleration device and load device, streaming)",
       "accel-unplug:N, load-unplug:N, accel:COMMAND:KIND[:N], load:COMMAND:KIND[:N]", MakeSimOnlineFamily},
      {"ombr", "the inputs: a word 0..15 (bit 0: input 1), or words a second apart (\"1,3,0\"); none: 0",
       "serial port COM24 (pseudo-terminal; modem lines through quillon-e2e's stand-in ioctl)", "none",
       MakeSimOmbr4Family},
  };
  return families;
}
