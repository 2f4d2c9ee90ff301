#pragma once
// Our HID-to-UART bridge layer: the CP2110-style bridge chip seen as a UART. Devices are
// counted and opened by index among those with a vendor and product id; bytes travel in
// HID data reports (report id 1..63 = number of data bytes that follow), the UART is set
// up through feature reports:
//   0x41 UART enable      [id, enable]
//   0x42 UART status      [id, tx fifo (u16 BE), rx fifo (u16 BE), error status, line break]
//   0x43 purge FIFOs      [id, 0x01 transmit | 0x02 receive]
//   0x50 UART config      [id, baud (u32 BE), parity, flow control, data bits, stop bits]
// Time-outs are program time (CClock), so tests can shorten them.
#include "platform/CHidBackend.h"

#include <cstdint>

using HID_UART_STATUS = int;
using HID_UART_DEVICE = struct CHidUartDevice*;

inline constexpr HID_UART_STATUS HID_UART_SUCCESS = 0x00;
inline constexpr HID_UART_STATUS HID_UART_DEVICE_NOT_FOUND = 0x01;
inline constexpr HID_UART_STATUS HID_UART_INVALID_HANDLE = 0x02;
inline constexpr HID_UART_STATUS HID_UART_INVALID_DEVICE_OBJECT = 0x03;
inline constexpr HID_UART_STATUS HID_UART_INVALID_PARAMETER = 0x04;
inline constexpr HID_UART_STATUS HID_UART_INVALID_REQUEST_LENGTH = 0x05;
inline constexpr HID_UART_STATUS HID_UART_READ_ERROR = 0x10;
inline constexpr HID_UART_STATUS HID_UART_WRITE_ERROR = 0x11;
inline constexpr HID_UART_STATUS HID_UART_READ_TIMED_OUT = 0x12;
inline constexpr HID_UART_STATUS HID_UART_WRITE_TIMED_OUT = 0x13;
inline constexpr HID_UART_STATUS HID_UART_DEVICE_IO_FAILED = 0x14;
inline constexpr HID_UART_STATUS HID_UART_DEVICE_ACCESS_ERROR = 0x15;
// The bridge is open already (by another device object of the program): one link, one user.
inline constexpr HID_UART_STATUS HID_UART_DEVICE_ALREADY_OPENED = 0x16;

// HidUart_GetString options.
inline constexpr uint32_t HID_UART_GET_PATH_STR = 0x03;
inline constexpr uint32_t HID_UART_GET_SERIAL_STR = 0x04;

// UART settings as the chip codes them.
inline constexpr uint8_t HID_UART_FIVE_DATA_BITS = 0x00;
inline constexpr uint8_t HID_UART_SIX_DATA_BITS = 0x01;
inline constexpr uint8_t HID_UART_SEVEN_DATA_BITS = 0x02;
inline constexpr uint8_t HID_UART_EIGHT_DATA_BITS = 0x03;
inline constexpr uint8_t HID_UART_NO_PARITY = 0x00;
inline constexpr uint8_t HID_UART_ODD_PARITY = 0x01;
inline constexpr uint8_t HID_UART_EVEN_PARITY = 0x02;
inline constexpr uint8_t HID_UART_MARK_PARITY = 0x03;
inline constexpr uint8_t HID_UART_SPACE_PARITY = 0x04;
inline constexpr uint8_t HID_UART_SHORT_STOP_BIT = 0x00;
inline constexpr uint8_t HID_UART_LONG_STOP_BIT = 0x01;
inline constexpr uint8_t HID_UART_NO_FLOW_CONTROL = 0x00;
inline constexpr uint8_t HID_UART_RTS_CTS_FLOW_CONTROL = 0x01;

// Largest single read.
inline constexpr uint32_t HID_UART_MAX_READ_SIZE = 32768;

// Replaces the HID access (tests); nullptr returns to hidapi. Handles already open keep
// the backend they were opened with.
void SetHidBackend(CHidBackend* backend);

HID_UART_STATUS HidUart_GetNumDevices(uint32_t* numDevices, uint16_t vendorId, uint16_t productId);
HID_UART_STATUS HidUart_GetString(uint32_t deviceNum, uint16_t vendorId, uint16_t productId, QString* deviceString,
                                  uint32_t options);
HID_UART_STATUS HidUart_Open(HID_UART_DEVICE* device, uint32_t deviceNum, uint16_t vendorId, uint16_t productId);
HID_UART_STATUS HidUart_Close(HID_UART_DEVICE device);
HID_UART_STATUS HidUart_IsOpened(HID_UART_DEVICE device, bool* opened);
HID_UART_STATUS HidUart_SetUartEnable(HID_UART_DEVICE device, bool enable);
HID_UART_STATUS HidUart_SetTimeouts(HID_UART_DEVICE device, uint32_t readTimeoutMs, uint32_t writeTimeoutMs);
HID_UART_STATUS HidUart_GetTimeouts(HID_UART_DEVICE device, uint32_t* readTimeoutMs, uint32_t* writeTimeoutMs);
HID_UART_STATUS HidUart_SetUartConfig(HID_UART_DEVICE device, uint32_t baudRate, uint8_t dataBits, uint8_t parity,
                                      uint8_t stopBits, uint8_t flowControl);
HID_UART_STATUS HidUart_GetUartConfig(HID_UART_DEVICE device, uint32_t* baudRate, uint8_t* dataBits, uint8_t* parity,
                                      uint8_t* stopBits, uint8_t* flowControl);
// Reads `numBytesToRead` bytes, waiting up to the read time-out; on a time-out
// *numBytesRead tells how many did arrive.
HID_UART_STATUS HidUart_Read(HID_UART_DEVICE device, uint8_t* buffer, uint32_t numBytesToRead, uint32_t* numBytesRead);
HID_UART_STATUS HidUart_Write(HID_UART_DEVICE device, const uint8_t* buffer, uint32_t numBytesToWrite,
                              uint32_t* numBytesWritten);
HID_UART_STATUS HidUart_FlushBuffers(HID_UART_DEVICE device, bool flushTransmit, bool flushReceive);
HID_UART_STATUS HidUart_CancelIo(HID_UART_DEVICE device);
// Bytes waiting to be sent and received (received: the chip's FIFO plus what reached the
// computer and was not read yet), the chip's error and line-break status.
HID_UART_STATUS HidUart_GetUartStatus(HID_UART_DEVICE device, uint32_t* transmitFifoSize, uint32_t* receiveFifoSize,
                                      uint8_t* errorStatus, uint8_t* lineBreakStatus);
