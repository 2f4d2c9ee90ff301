#pragma once
// Finding a device behind a USBXpress bridge by the serial-number string it reports.
#include <functional>
#include <string>

// The lowest device index whose serial-number string `matches`, with that string in `serial`
// when given; -1 when none matches or the devices cannot be counted.
int FindSiDeviceBySerial(const std::function<bool(const std::string&)>& matches, std::string* serial = nullptr);
