#pragma once
// Our USBXpress layer: USB devices that move a plain byte stream over two bulk endpoints,
// counted and opened by index, with the vendor library's calls and status codes. Bytes that
// arrive are kept in a receive queue until read; SI_CheckRXQueue tells how many wait.
// The read and write time-outs are one setting for the whole process, as in the vendor
// library; they are program time (CClock), so tests can shorten them. Devices with a UART
// behind the USB side also take baud rate, line control and flow control.
#include "platform/CSiBackend.h"

#include <cstdint>
#include <string>

using SI_STATUS = int;
using SI_HANDLE = struct CSiDevice*;

inline constexpr SI_STATUS SI_SUCCESS = 0x00;
inline constexpr SI_STATUS SI_INVALID_HANDLE = 0x01;
inline constexpr SI_STATUS SI_READ_ERROR = 0x02;
inline constexpr SI_STATUS SI_RX_QUEUE_NOT_READY = 0x03;
inline constexpr SI_STATUS SI_WRITE_ERROR = 0x04;
inline constexpr SI_STATUS SI_RESET_ERROR = 0x05;
inline constexpr SI_STATUS SI_INVALID_PARAMETER = 0x06;
inline constexpr SI_STATUS SI_INVALID_REQUEST_LENGTH = 0x07;
inline constexpr SI_STATUS SI_DEVICE_IO_FAILED = 0x08;
inline constexpr SI_STATUS SI_INVALID_BAUDRATE = 0x09;
inline constexpr SI_STATUS SI_FUNCTION_NOT_SUPPORTED = 0x0A;
inline constexpr SI_STATUS SI_GLOBAL_DATA_ERROR = 0x0B;
inline constexpr SI_STATUS SI_SYSTEM_ERROR_CODE = 0x0C;
inline constexpr SI_STATUS SI_READ_TIMED_OUT = 0x0D;
inline constexpr SI_STATUS SI_WRITE_TIMED_OUT = 0x0E;
inline constexpr SI_STATUS SI_DEVICE_NOT_FOUND = 0xFF;

// SI_GetProductString options.
inline constexpr uint32_t SI_RETURN_SERIAL_NUMBER = 0x00;
inline constexpr uint32_t SI_RETURN_DESCRIPTION = 0x01;
inline constexpr uint32_t SI_RETURN_LINK_NAME = 0x02;
inline constexpr uint32_t SI_RETURN_VID = 0x03;
inline constexpr uint32_t SI_RETURN_PID = 0x04;

// Receive queue status bits of SI_CheckRXQueue.
inline constexpr uint32_t SI_RX_EMPTY = 0x00;
inline constexpr uint32_t SI_RX_OVERRUN = 0x01;
inline constexpr uint32_t SI_RX_READY = 0x02;

// Largest single read and write; the receive queue holds at most SI_MAX_QUEUE bytes, what
// arrives beyond that is dropped and reported as an overrun.
inline constexpr uint32_t SI_MAX_READ_SIZE = 65536;
inline constexpr uint32_t SI_MAX_WRITE_SIZE = 4096;
inline constexpr uint32_t SI_MAX_QUEUE = 65536;

// A time-out that never ends.
inline constexpr uint32_t SI_INFINITE = 0xFFFFFFFF;
// The read and write time-outs until SI_SetTimeouts is called.
inline constexpr uint32_t SI_DEFAULT_TIMEOUT_MS = 1000;

// Line control word: bits 0..3 stop bits, 4..7 parity, 8..15 data bits.
inline constexpr uint16_t SI_STOP_BITS_1 = 0x0000;
inline constexpr uint16_t SI_STOP_BITS_1_5 = 0x0001;
inline constexpr uint16_t SI_STOP_BITS_2 = 0x0002;
inline constexpr uint16_t SI_PARITY_NONE = 0x0000;
inline constexpr uint16_t SI_PARITY_ODD = 0x0010;
inline constexpr uint16_t SI_PARITY_EVEN = 0x0020;
inline constexpr uint16_t SI_PARITY_MARK = 0x0030;
inline constexpr uint16_t SI_PARITY_SPACE = 0x0040;
inline constexpr uint16_t SI_DATA_BITS_5 = 0x0500;
inline constexpr uint16_t SI_DATA_BITS_6 = 0x0600;
inline constexpr uint16_t SI_DATA_BITS_7 = 0x0700;
inline constexpr uint16_t SI_DATA_BITS_8 = 0x0800;

// Flow control codes: CTS, DSR and DCD are status inputs or handshake lines; RTS and DTR
// are held inactive or active, or driven by the chip.
inline constexpr uint8_t SI_STATUS_INPUT = 0x00;
inline constexpr uint8_t SI_HANDSHAKE_LINE = 0x01;
inline constexpr uint8_t SI_HELD_INACTIVE = 0x00;
inline constexpr uint8_t SI_HELD_ACTIVE = 0x01;
inline constexpr uint8_t SI_FIRMWARE_CONTROLLED = 0x02;
inline constexpr uint8_t SI_RECEIVE_FLOW_CONTROL = 0x02;
inline constexpr uint8_t SI_TRANSMIT_ACTIVE_SIGNAL = 0x03;

// Replaces the USB access (tests); nullptr returns to libusb. Handles already open keep the
// backend they were opened with.
void SetSiBackend(CSiBackend* backend);

SI_STATUS SI_GetNumDevices(uint32_t* numDevices);
// The device's serial number, product description, link name, or vendor or product id (four
// hexadecimal digits), as 8-bit text.
SI_STATUS SI_GetProductString(uint32_t deviceNum, std::string* deviceString, uint32_t options);
SI_STATUS SI_Open(uint32_t deviceNum, SI_HANDLE* handle);
SI_STATUS SI_Close(SI_HANDLE handle);
// Reads `bytesToRead` bytes, waiting up to the read time-out; on a time-out *bytesReturned
// tells how many did arrive.
SI_STATUS SI_Read(SI_HANDLE handle, uint8_t* buffer, uint32_t bytesToRead, uint32_t* bytesReturned);
// Writes `bytesToWrite` bytes, waiting up to the write time-out for the device to take them.
SI_STATUS SI_Write(SI_HANDLE handle, const uint8_t* buffer, uint32_t bytesToWrite, uint32_t* bytesWritten);
// Empties the transmit and/or receive buffers: the device's and what reached the computer.
SI_STATUS SI_FlushBuffers(SI_HANDLE handle, bool flushTransmit, bool flushReceive);
// The process-wide read and write time-outs in milliseconds (SI_INFINITE: no limit).
SI_STATUS SI_SetTimeouts(uint32_t readTimeoutMs, uint32_t writeTimeoutMs);
SI_STATUS SI_GetTimeouts(uint32_t* readTimeoutMs, uint32_t* writeTimeoutMs);
// Bytes waiting to be read and the queue status (SI_RX_READY, SI_RX_OVERRUN).
SI_STATUS SI_CheckRXQueue(SI_HANDLE handle, uint32_t* bytesInQueue, uint32_t* queueStatus);
SI_STATUS SI_SetBaudRate(SI_HANDLE handle, uint32_t baudRate);
SI_STATUS SI_SetLineControl(SI_HANDLE handle, uint16_t lineControl);
SI_STATUS SI_SetFlowControl(SI_HANDLE handle, uint8_t ctsMaskCode, uint8_t rtsMaskCode, uint8_t dtrMaskCode,
                            uint8_t dsrMaskCode, uint8_t dcdMaskCode, bool flowXonXoff);
