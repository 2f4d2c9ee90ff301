#pragma once
#include <QString>

// Every test process runs with HOME and the XDG folders pointing into a private
// temporary folder, so that the profile and the data root never touch the real ones. A test
// program started by another one makes its folder inside the other's, which removes it.
namespace testsupport {
// The private home folder of this test process.
QString TempHome();
// Points HOME and the XDG variables at a fresh temporary folder; called once by the test main.
void RedirectHome();
}  // namespace testsupport
