#pragma once
// The local time zone of the program's whole run. Without the TZ variable the C library looks
// at the system's zone file again for every local time it converts (every date a file
// header shows or a sensor entry keeps: thousands when the project tree is filled); with TZ
// naming that same file it reads it once. Called first thing in main, before any thread.

// Sets TZ to the system's zone file (":/etc/localtime") when it is not set; a TZ the user
// set, even an empty one, stays as it is. Local times convert exactly as before.
void KeepLocalTimeZoneOfStart();
