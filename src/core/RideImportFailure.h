#pragma once
// Why the conversion of an older ride recording failed, for the message the user gets.
enum class RIDEIMPORTFAILURE {
  None,         // converted and written
  Unreadable,   // the file cannot be opened or read
  TooShort,     // the file ends before the data a recording needs
  WrongLayout,  // the bytes are not laid out as this kind of file
  NotWritten,   // the converted recording could not be written
};
